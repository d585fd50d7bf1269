#pragma once
// A document over a small intercom description for the naming, duplicate,
// view support and panel row tests. The program-wide description and alpha
// preferences are put back as they were after each test.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "RecordingMessageTarget.h"
#include "model/MEROeditDoc.h"
#include "icom/SystemAlpha.h"
#include "icom/Preferences.h"
#include "icom/Intercom.h"
#include "ui/UndoObject.h"

// The application as the document sees it: a mode, a progress window and
// the frame's undo stack.
class FakeDocumentShell : public DocumentShell {
public:
    int GetAppMode() const override { return mode; }
    MessageTarget* MainWindow() override { return &mainWindow; }
    MessageTarget* ProgressWindow() override { return withProgress ? &progress : nullptr; }
    void PushUndoRecord(std::unique_ptr<CUndoEntry> record) override { undo.push_back(std::move(record)); }

    int mode = kAppModeFile;
    bool withProgress = true;
    RecordingMessageTarget mainWindow;
    RecordingMessageTarget progress;
    std::vector<std::unique_ptr<CUndoEntry>> undo;
};

class NamingDocFixture : public ::testing::Test {
protected:
    NamingDocFixture() : m_savedIcom(CIntercom::Current()), m_savedPrefs(CurrentAlphaPreferences())
    {
        CIntercom& icom = CIntercom::Current();
        icom = CIntercom();
        icom.SetPortCount(16);
        icom.numPartyLines = 8;
        icom.numIFBs = 8;
        icom.numSpecialLists = 4;
        icom.SetGPIOutputCount(8);
        icom.numISOs = 4;
        icom.numUPLResources = 4;
        icom.numGroups = 4;
        icom.numIFBSpecialLists = 4;
        icom.numUPLStatements = 8;
        icom.numDims = 4;
        icom.numPanels = 4;
        icom.maxMatrices = 20;
        CurrentAlphaPreferences() = AlphaPreferences();
        doc.SetShell(&shell);
    }
    ~NamingDocFixture() override
    {
        CIntercom::Current() = m_savedIcom;
        CurrentAlphaPreferences() = m_savedPrefs;
    }

    static CIntercom& Icom() { return CIntercom::Current(); }
    void Rebuild() { ASSERT_EQ(doc.CreateDocumentData(1), 1); }

    // The document's own alpha of an item (variant for ports).
    CSystemAlpha& AlphaOf(int kind, int number, int variant = 0)
    {
        CSystemAlpha* alpha = doc.FindAlphaObject(kind, number, 0, variant);
        EXPECT_NE(alpha, nullptr);
        return *alpha;
    }
    // Gives an item's alpha one text in every size, the aliases as well.
    void Name(int kind, int number, const char* text, int variant = 0)
    {
        CSystemAlpha& alpha = AlphaOf(kind, number, variant);
        for (int set = 0; set < 2; ++set)
            for (int size : {4, 6, 8})
                alpha.SetText(text, size, set, 0);
    }

private:
    CIntercom m_savedIcom;
    AlphaPreferences m_savedPrefs;

protected:
    FakeDocumentShell shell;
    CMEROeditDoc doc;
};
