#pragma once
// A document over a description large enough to show the port rules above
// port 200, for the container, edit and change tracking tests. The
// program-wide description and gain table indexes are put back after each
// test.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "RecordingMessageTarget.h"
#include "icom/ItemSpec.h"
#include "model/MEROeditDoc.h"
#include "icom/Intercom.h"
#include "icom/XptGainTable.h"
#include "ui/UndoObject.h"

// The shell as the document sees it: a mode, the main window and the undo stack.
class DocTestShell : public DocumentShell {
public:
    int GetAppMode() const override { return mode; }
    MessageTarget* MainWindow() override { return &mainWindow; }
    MessageTarget* ProgressWindow() override { return nullptr; }
    void PushUndoRecord(std::unique_ptr<CUndoEntry> record) override { undo.push_back(std::move(record)); }

    int mode = kAppModeFile;
    RecordingMessageTarget mainWindow;
    std::vector<std::unique_ptr<CUndoEntry>> undo;
};

class DocFixture : public ::testing::Test {
protected:
    static constexpr int kPorts = 256;
    static constexpr uint8_t kMute = 9;
    static constexpr uint8_t kUnity = 3;

    DocFixture() : m_savedIcom(CIntercom::Current())
    {
        CXptGainTable& gains = CXptGainTable::Current();
        m_savedMute = gains.muteIndex;
        m_savedUnity = gains.unityIndex;
        gains.muteIndex = kMute;
        gains.unityIndex = kUnity;
        CIntercom& icom = CIntercom::Current();
        icom = CIntercom();
        icom.SetPortCount(kPorts);
        icom.maxMatrices = 6;
        doc.SetShell(&shell);
    }
    ~DocFixture() override
    {
        CIntercom::Current() = m_savedIcom;
        CXptGainTable::Current().muteIndex = m_savedMute;
        CXptGainTable::Current().unityIndex = m_savedUnity;
        CMEROeditDoc::SetObjectLimitForTest(-1);
    }

    static CIntercom& Icom() { return CIntercom::Current(); }
    void Rebuild(int withMatrices = 1) { ASSERT_EQ(doc.CreateDocumentData(withMatrices), 1); }

    static CItemSpec Spec(int specClass, int kind, int number, int matrix = 0, int variant = 0)
    {
        CItemSpec spec;
        spec.specClass = specClass;
        spec.kind = kind;
        spec.number = number;
        spec.matrix = matrix;
        spec.variant = variant;
        return spec;
    }
    CIcomObject* Object(int kind, int number) { return doc.FindItem(Spec(0, kind, number)); }
    template <class T>
    T& Get(int kind, int number)
    {
        auto* object = dynamic_cast<T*>(Object(kind, number));
        EXPECT_NE(object, nullptr) << "kind " << kind << " item " << number;
        return *object;
    }

private:
    CIntercom m_savedIcom;
    uint8_t m_savedMute = 0;
    uint8_t m_savedUnity = 0;

protected:
    DocTestShell shell;
    CMEROeditDoc doc;
};
