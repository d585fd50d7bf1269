/*
 * Puts a live main frame around each test: the constructor points the profile at a private
 * registry, resets the description, makes the document and then opens the keypanel view, and the
 * destructor puts the saved description back. Tests write keys straight into doc, send commands
 * through frame and fetch the view with View(). A view switch is deferred and destroys the old
 * view, so a pointer kept across one goes stale.
 */
#pragma once
// The main frame in FILE mode on a fresh document with the keypanel view
// open (port 1), offscreen, with scripted prompts and its own settings.

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

#include "EventPump.h"
#include "../../shell/gui/FrameIds.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "icom/Intercom.h"
#include "icom/KeyAssn.h"
#include "keypanel/KeypanelViewState.h"
#include "keypanel/gui/KeypanelView.h"
#include "model/MEROeditDoc.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "shell/gui/MainFrame.h"

class KeypanelEditFixture : public ::testing::Test {
protected:
    KeypanelEditFixture() : m_registry(m_settings.File("settings.reg")), m_description(CIntercom::Current())
    {
        SetProfileRegistry(&m_registry);
        CIntercom::Current() = CIntercom();
        CIntercom::Current().LoadFromRegistry();
        CIntercom::Current().RecalcSlotLayout();
        KeypanelShared() = KeypanelViewShared();
        doc.CreateDocumentData(1);
        frame = std::make_unique<CMainFrame>();
        frame->SetDocument(&doc);
        frame->Mode().appMode = kAppModeFile;
        frame->resize(1400, 700);
        frame->show();
        frame->OnCommand(kCmdKeypanels);
        View();
    }
    ~KeypanelEditFixture() override
    {
        // The frame goes first, while the registry and the document it was given are still in
        // place.
        frame.reset();
        SetProfileRegistry(nullptr);
        CIntercom::Current() = m_description;
        KeypanelShared() = KeypanelViewShared();
    }
    CKeypanelView* View()
    {
        // Waits out a pending switch, so it may follow a command directly; if another view stays
        // active, the test fails and the result is null.
        EXPECT_TRUE(PumpEventsUntil([&] {
            return !frame->IsViewSwitchDeferred() && qobject_cast<CKeypanelView*>(frame->ActiveView());
        }));
        QApplication::processEvents();
        return qobject_cast<CKeypanelView*>(frame->ActiveView());
    }
    void SetKey(int port, int page, int key, const KeyAssn& assn)
    {
        // The key index counts from 0; the last two arguments are the level index and 1 for talk,
        // 0 for listen.
        doc.SetKeyAssignment(key, 0, assn, port, page, 0, 1);
    }
    KeyAssn Key(int port, int page, int key) const { return doc.GetPortKeyAssn(port, 1, page, key, 0); }
    void Edit(int id)
    {
        frame->OnEditCommand(id);
        QApplication::processEvents();
    }

    TempDir m_settings;
    Registry m_registry;
    CIntercom m_description;
    ScriptedPrompt prompt;
    CMEROeditDoc doc;
    std::unique_ptr<CMainFrame> frame;
};

