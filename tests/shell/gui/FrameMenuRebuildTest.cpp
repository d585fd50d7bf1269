// A command chosen from the menu bar with the mouse returns through the
// menu, the bar and the item it came from once its window closes. A menu
// rebuilt while the window is open (a capability changed on the sheet, an
// intercom that reports another description) takes the new bar's place only
// after that, so the program lives on, the window closes and the new menu is
// there.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>

#include "FrameIds.h"
#include "FrameMenu.h"
#include "FrameUdpRig.h"
#include "GainFrameRig.h"
#include "LinkBoxAnswers.h"
#include "ModalHelper.h"
#include "ScriptedPrompt.h"
#include "prefs/gui/PreferencesSheet.h"
#include "setup/ConfigSheetModel.h"
#include "setup/gui/ConfigSheet.h"
#include "ui/gui/ZunPropertySheet.h"

namespace {

using namespace std::chrono_literals;

constexpr int kCmdPreferencesMenu = 32793;
const QString kOptionsTitle = QStringLiteral("O&ptions");

// The bar, menu and item a command was chosen from, and whether all three
// were still there when the command's window went (its modal run over, the
// command on its way back into the menu).
struct CommandOrigin {
    CommandOrigin(QMainWindow& frame, int command)
        : bar(frame.menuBar()), item(MenuAction(frame, command)), barBefore(frame.menuBar())
    {
        if (item)
            menu = qobject_cast<QMenu*>(item->parent());
    }
    void WatchClose(QWidget* window)
    {
        QObject::connect(window, &QObject::destroyed, [this] {
            closed = true;
            aliveWhenClosed = bar && menu && item;
        });
    }

    QPointer<QMenuBar> bar;
    QPointer<QMenu> menu;
    QPointer<QAction> item;
    const QMenuBar* barBefore;
    bool closed = false;
    bool aliveWhenClosed = false;
};

// A click on the sheet's tab of that title.
void ClickTab(CZunPropertySheet& sheet, const QString& title)
{
    QTabBar* tabs = sheet.TabBar();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == title) {
            QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(i).center());
            return;
        }
    ADD_FAILURE() << "no tab " << title.toStdString();
}

// Cancel on the sheet, clicked once the sheet's own loop has run again (the
// operator's next act, after the events the last one brought).
ModalWatch CancelNext(CZunPropertySheet& sheet)
{
    return ActAfter(0, &sheet, [&sheet] { QTest::mouseClick(sheet.Button(CZunPropertySheet::kIdCancel), Qt::LeftButton); });
}

// The command ended, its window closed, its menu lived on while it ran and
// a new bar has taken the old one's place.
void ExpectEndedWithTheNewMenu(const CMainFrame& frame, const CommandOrigin& origin)
{
    EXPECT_TRUE(origin.closed) << "the window did not close";
    EXPECT_TRUE(origin.aliveWhenClosed) << "the menu the command came from was deleted under it";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(frame.IsMenuStale());
    EXPECT_NE(frame.menuBar(), origin.barBefore) << "the menu was not rebuilt";
}

// The intercom reports another description while a window of the command
// is open: "Configuration Change" comes over it and is answered OK; the
// program takes the new description.
void DescriptionChangesUnder(FrameUdpRig& rig, EmuHelloConfig& hello, int ifbs)
{
    const ConfigChangeAnsweredOk box;
    hello.numIFBs = uint16_t(ifbs);
    rig.emu.SetHello(hello);
    ASSERT_TRUE(FrameRigBase::PumpUntil([&] { return box.shown == 1 && CIntercom::Current().numIFBs == ifbs; }, 60s));
}

} // namespace

// FILE mode with the capabilities shown: a Ctrl+click on the Capabilities
// tab inverts the bit and rebuilds the menu while the sheet is open; Cancel
// closes the sheet and the menu offers what the new bit brings.
TEST(FrameMenuRebuild, ACapabilityInvertedOnTheSheetThenCancel)
{
    ScriptedPrompt prompt; // the FILE mode warning: OK
    FileFrame f;
    CurrentPreferences().advanced.ShowCapabilities = true;
    CMainFrame& frame = *f.frame;
    ASSERT_EQ(MenuAction(frame, kCmdStatements), nullptr) << "no UPL without its capability";
    CommandOrigin origin(frame, kCmdIntercomConfiguration);
    bool inverted = false;
    std::optional<ModalWatchScope> cancel;
    const ModalWatchScope watch(WhenModal([&](QWidget* window) {
        auto* sheet = qobject_cast<CConfigurationSheet*>(window);
        ASSERT_NE(sheet, nullptr);
        origin.WatchClose(sheet);
        ASSERT_NE(sheet->Capabilities(), nullptr);
        ClickTab(*sheet, QStringLiteral("Capabilities"));
        const std::vector<CapabilityRow> rows = CapabilityRows(CIntercom::Current());
        const auto upl = std::find_if(rows.begin(), rows.end(), [](const CapabilityRow& r) { return r.bit == kCapUPL; });
        ASSERT_NE(upl, rows.end());
        QTableWidget* list = sheet->Capabilities()->List();
        const QRect cell = list->visualItemRect(list->item(int(upl - rows.begin()), 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
        Pump();
        inverted = CIntercom::Current().HasCapability(kCapUPL);
        cancel.emplace(CancelNext(*sheet));
    }));
    ChooseByMouse(frame, kOptionsTitle, kCmdIntercomConfiguration);
    ASSERT_TRUE(watch.Watch().Acted());
    ASSERT_TRUE(cancel && cancel->Watch().Acted());
    EXPECT_TRUE(inverted);
    ExpectEndedWithTheNewMenu(frame, origin);
    EXPECT_NE(MenuAction(frame, kCmdStatements), nullptr) << "the new menu offers the UPL views";
}

// ONLINE with the configuration sheet or the preferences open, the intercom
// reports another description: "Configuration Change" over the window, OK,
// then Cancel on the window.
TEST(FrameMenuRebuild, AnotherDescriptionUnderAWindowThenCancel)
{
    EmuHelloConfig hello;
    hello.numIFBs = 40;
    FrameUdpRig rig(hello);
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start());
    CMainFrame& frame = *rig.frame;
    frame.resize(1000, 600);
    frame.show();
    struct Row {
        const char* name;
        int command;
        int ifbs;
    };
    const Row rows[] = {
        {"Intercom Configuration", kCmdIntercomConfiguration, 48},
        {"Preferences", kCmdPreferencesMenu, 56},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CommandOrigin origin(frame, row.command);
        std::optional<ModalWatchScope> cancel;
        const ModalWatchScope watch(WhenModal([&](QWidget* window) {
            auto* sheet = qobject_cast<CZunPropertySheet*>(window);
            ASSERT_NE(sheet, nullptr);
            const bool expected = row.command == kCmdPreferencesMenu ? qobject_cast<CPreferencesSheet*>(sheet) != nullptr
                                                                     : qobject_cast<CConfigurationSheet*>(sheet) != nullptr;
            ASSERT_TRUE(expected) << "another window opened";
            origin.WatchClose(sheet);
            DescriptionChangesUnder(rig, hello, row.ifbs);
            ASSERT_TRUE(sheet->isVisible());
            cancel.emplace(CancelNext(*sheet));
        }));
        ChooseByMouse(frame, kOptionsTitle, row.command);
        ASSERT_TRUE(watch.Watch().Acted());
        ASSERT_TRUE(cancel && cancel->Watch().Acted());
        ExpectEndedWithTheNewMenu(frame, origin);
        ASSERT_TRUE(rig.Online());
    }
    EXPECT_EQ(frame.AppMode(), kAppModeOnline);
}
