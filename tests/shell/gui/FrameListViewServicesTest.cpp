// The frame as the list views see it: registered while it lives, its active
// view and mode, the items-requested mark, undo records made by a view, and
// the status bar's item panes, wide enough for every kind's name.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <QAction>

#include "EventPump.h"
#include "FrameMenu.h"
#include "ScopedRestore.h"
#include "comm/MEROComm.h"
#include "icom/ItemKind.h"
#include "icom/ItemSpec.h"
#include "model/MEROeditDoc.h"
#include "icom/SystemAlpha.h"
#include "platform/Registry.h"
#include "icom/Intercom.h"
#include "shell/AppMode.h"
#include "platform/Profile.h"
#include "shell/gui/MainFrame.h"
#include "ui/ListViewFrame.h"
#include "ui/UndoObject.h"
#include "ui/gui/ZunStatusBar.h"

namespace {

// Other System Alphas > RWS and DMT-102.
constexpr int kCmdRwsDmtAlphas = 33047;

} // namespace

TEST(FrameListViewServices, TheFrameServesTheListViewsWhileItLives)
{
    Registry registry;
    SetProfileRegistry(&registry);
    const AtScopeEnd registryBack([] { SetProfileRegistry(nullptr); });
    const CIntercom saved = CIntercom::Current();
    CIntercom::Current() = CIntercom();
    CMEROeditDoc doc;
    ASSERT_EQ(doc.CreateDocumentData(0), 1);
    {
        CMainFrame frame;
        frame.SetDocument(&doc);
        frame.Mode().appMode = kAppModeFile;
        ListViewFrame& services = CurrentListViewFrame();
        EXPECT_TRUE(services.IsActiveView(frame.ActiveView()));
        EXPECT_FALSE(services.IsActiveView(&doc));
        EXPECT_EQ(services.AppMode(), kAppModeFile);

        // The mark lasts until the next view switch.
        services.SetItemsRequested();
        EXPECT_TRUE(services.AreItemsRequested());
        frame.SwitchView(0, 33); // the log view requests nothing
        EXPECT_EQ(services.CurrentViewKind(), 33);
        EXPECT_FALSE(services.AreItemsRequested());

        // A view's undo record goes on the frame's stack and undoes its edit.
        CItemSpec spec;
        spec.specClass = 1;
        spec.kind = ItemKind::PartyLine;
        spec.number = 2;
        services.PushUndoRecord(std::make_unique<CUndoObject>(doc, spec, nullptr, services.GetUndoFrame()));
        doc.FindAlphaObject(ItemKind::PartyLine, 2, 0, 0)->SetText("EDIT", 4, 0, 1);
        EXPECT_EQ(frame.UndoCount(), 1);
        frame.Undo();
        EXPECT_NE(doc.FindAlphaObject(ItemKind::PartyLine, 2, 0, 0)->GetText(4, 0), "EDIT");

        // The selected item on the status bar.
        services.ShowItemStatus(KeyAssn{0, 12, 0});
        EXPECT_EQ(frame.StatusBar().GetPaneText(kPaneItemMatrix).toStdString(), "LOCL");
        EXPECT_EQ(frame.StatusBar().GetPaneText(kPaneItemKind).toStdString(), "PP");
        EXPECT_EQ(frame.StatusBar().GetPaneText(kPaneItemNumber).toStdString(), "012");
        services.ShowItemStatus(KeyAssn{0xFFFF, 0xFFFF, 255});
        EXPECT_EQ(frame.StatusBar().GetPaneText(kPaneItemKind).toStdString(), "");

        // A multi-page view tells the link which status entries to poll.
        ASSERT_NE(frame.Comm(), nullptr);
        services.SetStatusPort(3);
        EXPECT_EQ(frame.Comm()->WithContext([](RequestContext& c) { return c.statusDeviceKind; }), 3);
        frame.SetDocument(nullptr);
    }
    // Without a frame the views work alone.
    EXPECT_TRUE(CurrentListViewFrame().IsActiveView(&doc));
    EXPECT_EQ(CurrentListViewFrame().GetUndoFrame(), nullptr);
    CIntercom::Current() = saved;
}

// The kind pane widens to the whole short name of the kind shown, and never
// narrows: the RWS and DMT-102 descriptions, opened from the menu bar, name
// their rows "RWS" in full, and so does every kind's name, the longest too.
TEST(FrameListViewServices, TheKindPaneShowsTheKindsWholeName)
{
    Registry registry;
    SetProfileRegistry(&registry);
    const AtScopeEnd registryBack([] { SetProfileRegistry(nullptr); });
    const CIntercom saved = CIntercom::Current();
    const AtScopeEnd intercomBack([&saved] { CIntercom::Current() = saved; });
    CIntercom::Current() = CIntercom();
    // The description a new profile starts with: RWS panels among its items.
    CIntercom::Current().LoadFromRegistry();
    CIntercom::Current().RecalcSlotLayout();
    CMEROeditDoc doc;
    ASSERT_EQ(doc.CreateDocumentData(1), 1);
    CMainFrame frame;
    frame.SetDocument(&doc);
    const AtScopeEnd documentGone([&frame] { frame.SetDocument(nullptr); });
    frame.Mode().appMode = kAppModeFile;
    frame.resize(1000, 560);
    frame.show();
    const CZunStatusBar& bar = frame.StatusBar();

    QAction* descriptions = MenuAction(frame, kCmdRwsDmtAlphas);
    ASSERT_NE(descriptions, nullptr);
    // The command states follow once the frame's events have run.
    ASSERT_TRUE(PumpEventsUntil([&] { return descriptions->isEnabled(); }));
    descriptions->trigger();
    ASSERT_TRUE(PumpEventsUntil([&] { return bar.GetPaneText(kPaneItemKind) == QStringLiteral("RWS"); }));
    EXPECT_EQ(bar.GetShownPaneText(kPaneItemKind).toStdString(), "RWS");

    qsizetype longest = 0;
    for (int kind = 0; kind < 128; ++kind) {
        CurrentListViewFrame().ShowItemStatus(KeyAssn{uint16_t(kind), 1, 0});
        const QString name = bar.GetPaneText(kPaneItemKind);
        longest = std::max(longest, name.size());
        EXPECT_EQ(bar.GetShownPaneText(kPaneItemKind).toStdString(), name.toStdString()) << kind;
    }
    EXPECT_GE(longest, qsizetype(std::strlen("Keypanel Screen Saver")));
}
