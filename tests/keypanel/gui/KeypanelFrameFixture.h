/*
 * Isolates the process-wide state a keypanel GUI test touches. The constructor keeps copies of the
 * intercom description and preferences, points the profile at a registry file in a temporary
 * directory and creates the document; the destructor puts the copies back. The frame isn't built
 * there: a test calls OpenFrame or OpenActive first, and only then View, ShowPalette or the
 * frame's commands. View waits out a deferred view switch, so a view pointer should be fetched
 * through it again after anything that may switch views.
 */
#pragma once
// The real main frame over a fresh document, offscreen, in FILE mode, with
// a private settings file; the keypanel view and the key assignment palette
// are reached through the frame's commands.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <memory>
#include <string>

#include "EventPump.h"
#include "../../shell/gui/FrameIds.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "icom/Intercom.h"
#include "icom/Preferences.h"
#include "icom/SystemAlpha.h"
#include "keypanel/KeypanelViewState.h"
#include "keypanel/gui/AssnEdit.h"
#include "keypanel/gui/KeyAssnGrid.h"
#include "keypanel/gui/KeypanelView.h"
#include "model/MEROeditDoc.h"
#include "shell/ClipboardFormats.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "shell/gui/MainFrame.h"

class KeypanelFrameGui : public ::testing::Test {
protected:
    // The initialisers run in member order: m_settings comes before m_registry because the
    // registry's path lies in that directory, and m_description copies the description before the
    // body resets it.
    KeypanelFrameGui() : m_registry(m_settings.File("settings.reg")), m_description(CIntercom::Current())
    {
        SetProfileRegistry(&m_registry);
        // The private registry is already set here, so the description starts from defaults and
        // loads from there; the slot layout is recalculated last, from the loaded values.
        CIntercom::Current() = CIntercom();
        CIntercom::Current().LoadFromRegistry();
        CIntercom::Current().RecalcSlotLayout();
        KeypanelShared() = KeypanelViewShared();
        m_savedPrefs = CurrentPreferences().startup;
        m_savedAlphas = CurrentAlphaPreferences();
        doc.CreateDocumentData(1);
    }
    ~KeypanelFrameGui() override
    {
        CAssnEdit::EndPickMode();
        // The frame holds a pointer to doc and works with the shared state, so it goes before the
        // globals are put back and while doc still lives.
        frame.reset();
        CurrentPreferences().startup = m_savedPrefs;
        CurrentAlphaPreferences() = m_savedAlphas;
        SetProfileRegistry(nullptr);
        CIntercom::Current() = m_description;
        KeypanelShared() = KeypanelViewShared();
    }
    void OpenFrame()
    {
        frame = std::make_unique<CMainFrame>();
        frame->SetDocument(&doc);
        frame->Mode().appMode = kAppModeFile;
        CurrentPreferences().alphas.AutoCheckDuplicateAlphas = false;
        frame->resize(1100, 600);
        frame->show();
    }
    // The frame on screen and active (its keys need it), showing port 1.
    CKeypanelView* OpenActive()
    {
        RegisterClipboardFormats(); // as start-up does
        OpenFrame();
        frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        frame->OnCommand(kCmdKeypanels);
        return View();
    }
    static bool Focus(QWidget* widget)
    {
        widget->setFocus();
        return PumpEventsUntil([&] { return QApplication::focusWidget() == widget; });
    }
    CKeypanelView* View()
    {
        // Both conditions count: while a switch is deferred, the active view can still be the old
        // one. A timeout only records a failure and the result may be null, so callers check it.
        EXPECT_TRUE(PumpEventsUntil([&] {
            return !frame->IsViewSwitchDeferred() && qobject_cast<CKeypanelView*>(frame->ActiveView());
        }));
        QApplication::processEvents();
        return qobject_cast<CKeypanelView*>(frame->ActiveView());
    }
    void SetAlpha(int kind, int number, const std::string& text)
    {
        // The assertion leaves only this helper when the alpha is missing; the calling test runs
        // on.
        CSystemAlpha* alpha = doc.FindAlphaObject(kind, number, 0, 0);
        ASSERT_NE(alpha, nullptr);
        for (int size : {4, 6, 8})
            alpha->SetText(text, size, 0, 0);
    }
    // The keypanel view with the palette shown through the frame's command.
    CKeyAssnGrid* ShowPalette()
    {
        frame->OnCommand(kCmdKeypanels);
        EXPECT_NE(View(), nullptr);
        frame->OnCommand(kCmdPalette);
        return frame->Palette();
    }
    std::string Section() const { return std::string(kProfileRoot) + "\\" + CurrentUserKey() + "\\Preferences"; }

    TempDir m_settings;
    Registry m_registry;
    CIntercom m_description;
    StartupPreferences m_savedPrefs;
    AlphaPreferences m_savedAlphas;
    ScriptedPrompt prompt;
    CMEROeditDoc doc;
    std::unique_ptr<CMainFrame> frame;
};

