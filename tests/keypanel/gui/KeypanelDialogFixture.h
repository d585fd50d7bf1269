#pragma once
// The real main frame offscreen on a new document, with the keypanel view a
// command away; the description, gain table and keypanel settings of the run
// are put back afterwards.

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

#include "EventPump.h"
#include "../../shell/gui/FrameIds.h"
#include "TempDir.h"
#include "icom/Intercom.h"
#include "icom/Preferences.h"
#include "icom/XptGainTable.h"
#include "keypanel/KeySlotRules.h"
#include "keypanel/KeypanelViewState.h"
#include "keypanel/PortGainRules.h"
#include "keypanel/gui/DlgKeypanelConfig.h"
#include "keypanel/gui/KeypanelView.h"
#include "model/MEROeditDoc.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "shell/gui/MainFrame.h"
#include "ui/gui/ZunComboBoxEx.h"

// Chooses the entry carrying value as a pick in the drop-down does.
inline void Pick(CZunComboBoxEx& box, int value)
{
    const int index = box.FindItemByValue(value);
    ASSERT_GE(index, 0) << "no entry " << value;
    box.setCurrentIndex(index);
    emit box.activated(index);
}

// The value of the chosen entry; -1 for none.
inline int Shown(const CZunComboBoxEx& box)
{
    return box.currentIndex() < 0 ? -1 : box.GetItemValue(box.currentIndex());
}

class KeypanelDialogFixture : public ::testing::Test {
protected:
    KeypanelDialogFixture()
        : m_registry(m_settings.File("settings.reg")), m_description(CIntercom::Current()),
          m_table(CXptGainTable::Current()), m_preferences(CurrentPreferences())
    {
        SetProfileRegistry(&m_registry);
        CIntercom::Current() = CIntercom();
        CIntercom::Current().LoadFromRegistry();
        CIntercom::Current().RecalcSlotLayout();
        CIntercom::Current().SetCapability(KpCapability::Volumes, true);
        CXptGainTable::Current().LoadGainTableFromRegistry();
        KeypanelShared() = KeypanelViewShared();
        PortGainRules::RememberedGainChoice() = {};
        CKPConfigPage::LastPageIndex() = 0;
        CurrentPreferences().alphas.AutoCheckDuplicateAlphas = false;
    }
    ~KeypanelDialogFixture() override
    {
        frame.reset();
        SetProfileRegistry(nullptr);
        CIntercom::Current() = m_description;
        CXptGainTable::Current() = m_table;
        CurrentPreferences() = m_preferences;
        KeypanelShared() = KeypanelViewShared();
        PortGainRules::RememberedGainChoice() = {};
        CKPConfigPage::LastPageIndex() = 0;
    }

    // The document is made for the description as the test left it.
    void OpenFrame()
    {
        doc.CreateDocumentData(1);
        frame = std::make_unique<CMainFrame>();
        frame->SetDocument(&doc);
        frame->Mode().appMode = kAppModeFile;
        frame->resize(1400, 700);
        frame->show();
    }

    CKeypanelView* OpenKeypanels()
    {
        if (!frame)
            OpenFrame();
        frame->OnCommand(kCmdKeypanels);
        EXPECT_TRUE(PumpEventsUntil([&] {
            return !frame->IsViewSwitchDeferred() && qobject_cast<CKeypanelView*>(frame->ActiveView());
        }));
        return qobject_cast<CKeypanelView*>(frame->ActiveView());
    }

    TempDir m_settings;
    Registry m_registry;
    CIntercom m_description;
    CXptGainTable m_table;
    AppPreferences m_preferences;
    CMEROeditDoc doc;
    std::unique_ptr<CMainFrame> frame;
};
