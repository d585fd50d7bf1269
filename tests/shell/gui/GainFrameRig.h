#pragma once
// A real main frame in FILE mode on a small intercom with its own settings,
// for the crosspoint, gain, trim and VOX views, and the commands that open
// those views.

#include <initializer_list>
#include <memory>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QClipboard>

#include "FrameIds.h"
#include "FramePump.h"
#include "ListCells.h"
#include "icom/Intercom.h"
#include "icom/Preferences.h"
#include "icom/XptGainTable.h"
#include "model/MEROeditDoc.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "shell/gui/MainFrame.h"
#include "ui/Context.h"
#include "ui/gui/ZunListCtrl.h"

constexpr int kPorts = 20;

// A frame in FILE mode on a small intercom with its own settings.
struct FileFrame {
    explicit FileFrame(std::initializer_list<int> capabilities = {3, 42, 83}, int partyLines = 8)
    {
        SetProfileRegistry(&registry);
        CIntercom::Current() = CIntercom();
        CIntercom& icom = CIntercom::Current();
        icom.SetPortCount(kPorts);
        icom.numPartyLines = uint16_t(partyLines);
        for (int bit : capabilities)
            icom.SetCapability(bit, true);
        CurrentPreferences() = AppPreferences();
        CXptGainTable::Current().LoadGainTableFromRegistry();
        // The default table's levels: +6 dB (0) to Mute (27).
        icom.maxCrosspointLevel = 27;
        EXPECT_EQ(doc.CreateDocumentData(0), 1);
        frame = std::make_unique<CMainFrame>();
        frame->SetDocument(&doc);
        frame->Mode().appMode = kAppModeFile;
        frame->resize(1100, 620);
        frame->show();
        Pump();
    }
    ~FileFrame()
    {
        frame.reset();
        QGuiApplication::clipboard()->clear();
        CurrentPreferences() = AppPreferences();
        CIntercom::Current() = saved;
        CXptGainTable::Current() = savedTable;
        SetProfileRegistry(nullptr);
    }

    template <class View>
    View* Open(int command)
    {
        frame->OnCommand(command);
        Pump();
        return qobject_cast<View*>(frame->ActiveView());
    }
    CContext& Place(int viewKind) { return *frame->Contexts().Of(viewKind); }

    Registry registry;
    CIntercom saved = CIntercom::Current();
    CXptGainTable savedTable = CXptGainTable::Current();
    CMEROeditDoc doc;
    std::unique_ptr<CMainFrame> frame;
};
