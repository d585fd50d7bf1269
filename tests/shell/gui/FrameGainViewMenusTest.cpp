// The right-click menus of the crosspoint, gain, trim and VOX views in the
// real frame: a right click on the view's list shows the view's menu with
// the items of the mode, and a chosen item takes the frame's command route
// to the view, which acts as its own button does.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSlider>

#include "GainFrameRig.h"
#include "ModalHelper.h"
#include "Screenshot.h"
#include "icom/ItemKind.h"
#include "icom/ItemSpec.h"
#include "resources/VoxSettings.h"
#include "resources/gui/TrimView.h"
#include "resources/gui/ViewMenus.h"
#include "resources/gui/VolumeView.h"
#include "resources/gui/VoxView.h"
#include "resources/gui/XptTableView.h"
#include "ui/gui/ZunComboBox.h"

namespace {

// What a shown menu held: its top items ("-" for a separator) and every
// item by its path ("Popup/Item") with its enabled state.
struct ShownMenu {
    // Only items directly in the menu go here, in the order shown, so comparing it checks order
    // and separators together.
    std::vector<std::string> top;
    // Keys are the raw texts with their "&" marks. A popup has an entry of its own beside those of
    // its items; separators have none.
    std::map<std::string, bool> enabled;
    bool Has(const std::string& path) const { return enabled.count(path) != 0; }
    bool HasPrefix(const std::string& prefix) const
    {
        // rfind with start 0 can match only at the beginning of the path. This finds items whose
        // text ends in a changing value: "Threshold/Set To:" matches whatever level follows the
        // colon.
        for (const auto& [path, on] : enabled)
            if (path.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
};

// Walks the menu depth first. The prefix is empty only on the outermost call, which is how top
// items are told from nested ones: "&Selection" goes into both members, then the call for its
// popup gets "&Selection/" and adds "&Selection/&All" to the map alone.
void Collect(QMenu& menu, const std::string& prefix, ShownMenu& shown)
{
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            if (prefix.empty())
                shown.top.push_back("-");
            continue;
        }
        const std::string path = prefix + action->text().toStdString();
        if (prefix.empty())
            shown.top.push_back(action->text().toStdString());
        shown.enabled[path] = action->isEnabled();
        if (QMenu* sub = action->menu())
            Collect(*sub, path + "/", shown);
    }
}

// Takes one path segment per call: "Output Gain/Reset" finds "Output Gain" here and looks for
// "Reset" in its popup. Texts must match exactly, "&" included, and a text that itself holds a
// slash cannot be found.
QAction* FindAction(QMenu& menu, const std::string& path)
{
    const size_t slash = path.find('/');
    // Without a slash, npos makes substr take the whole path, so the head is the item itself.
    const std::string head = path.substr(0, slash);
    for (QAction* action : menu.actions()) {
        if (action->text().toStdString() != head)
            continue;
        if (slash == std::string::npos)
            return action;
        // The first item with the right text decides: if it opens no popup the search ends with
        // null, and later items of the same text are not tried.
        return action->menu() ? FindAction(*action->menu(), path.substr(slash + 1)) : nullptr;
    }
    return nullptr;
}

// Right-clicks the list as the operator does; chooses the item at path
// (when given) and runs what that posted to the frame.
ShownMenu RightClick(CZunListCtrl& list, const std::string& choose = {}, const QString& screenshot = {})
{
    // Declared before the watch, whose handler writes into it by reference, so it outlives the
    // handler.
    ShownMenu shown;
    const ModalWatchScope menu(WhenPopup([&](QWidget* window) {
        auto* popup = qobject_cast<QMenu*>(window);
        ASSERT_NE(popup, nullptr);
        // Collected before anything is triggered, so the caller gets the states as they were
        // before the chosen item acted.
        Collect(*popup, {}, shown);
        if (!screenshot.isEmpty()) {
            popup->adjustSize();
            SaveScreenshot(*popup, screenshot);
        }
        if (!choose.empty()) {
            QAction* action = FindAction(*popup, choose);
            // An EXPECT, not an ASSERT: an ASSERT would leave the handler here and skip the
            // close() below, leaving the menu open.
            EXPECT_NE(action, nullptr) << choose << " in " << ::testing::PrintToString(shown.enabled);
            if (action) {
                EXPECT_TRUE(action->isEnabled()) << choose;
                action->trigger();
            }
        }
        popup->close();
    }));
    // The signal is emitted directly instead of sending a mouse event; its position is in screen
    // coordinates, hence mapToGlobal.
    emit list.contextMenuRequested(list.mapToGlobal(QPoint(20, 20)));
    // Callers check the document right after this function returns, so the chosen command has to
    // be carried out here.
    Pump();
    // Without this check a menu that never opened would give an empty result, and every "absent"
    // expectation would pass on it.
    EXPECT_TRUE(menu.Watch().Acted()) << "no menu shown";
    return shown;
}

// Answers null when the document has no such item or it is of another type. The tests look the
// item up afresh for each check instead of keeping the pointer.
CVoxSettings* VoxOf(CMEROeditDoc& doc, int port)
{
    CResSpec spec;
    spec.kind = ItemKind::VoxSettings;
    spec.number = port;
    return dynamic_cast<CVoxSettings*>(doc.FindItem(spec));
}

// Chooses the first level in the combo whose text starts with a whole
// number other than 0 (the menus offer "Set" only for such an entry) and
// answers its text as the menu quotes it.
std::string ChooseNonZeroLevel(CZunComboBox& combo)
{
    for (int i = 0; i < combo.count(); ++i)
        if (LeadingWholeNumber(combo.itemText(i).toStdString()) != 0) {
            // The level stays chosen in the combo, because the menu builds its "Set" item from it.
            // The call must therefore finish before the right click, as it does when used inside
            // RightClick's arguments.
            combo.setCurrentIndex(i);
            return combo.itemText(i).trimmed().toStdString();
        }
    ADD_FAILURE() << "no level with a whole number";
    return {};
}

} // namespace

TEST(FrameGainViewMenus, RightClickShowsTheItemsOfTheMode)
{
    using Enabled = std::map<std::string, bool>;
    // The top items must match exactly, while the other two lists are samples: paths that must
    // exist with the given state, and beginnings no path may have.
    struct Case {
        const char* name;
        int command;
        bool online;
        bool inspectInFile;
        std::vector<std::string> top;
        Enabled items; // path -> enabled
        std::vector<std::string> absent; // path prefixes
    };
    // The selected row, port 3, is the source, and port 7, placed in each case below, the
    // destination.
    const std::string inspect = "Ins&pect [N003] ---> [N007] ...";
    const std::vector<std::string> xptTop = {"&Info", "-", "&Force", "&Inhibit", "&Release", "-", "&Selection",
                                             "-", "&Navigation", "&Changes", "S&earch"};
    std::vector<std::string> xptInspectTop = xptTop;
    // Index 5 is just after "&Info", "-", "&Force", "&Inhibit" and "&Release", so the item ends
    // the first group, before its separator.
    xptInspectTop.insert(xptInspectTop.begin() + 5, inspect);
    const std::vector<std::string> voxTop = {"&Info", "-", "&Enable", "Threshold", "Hold Time", "-", "&Selection",
                                             "-", "&Navigation", "&Changes", "S&earch"};
    const std::vector<std::string> trimTop = {"&Info", "-", "Input Gain", "Output Gain", "-", "&Selection",
                                              "-", "&Navigation", "&Changes", "S&earch"};
    const Case cases[] = {
        {"crosspoints, FILE", kCmdXpt, false, false, xptTop,
         {{"&Force", true}, {"&Selection/&All", true}, {"&Navigation/Adjust Crosspoint &Settings for this port", true}},
         {"Ins&pect"}},
        {"crosspoints, FILE, inspecting allowed", kCmdXpt, false, true, xptInspectTop, {{inspect, true}}, {}},
        {"crosspoints, ONLINE", kCmdXpt, true, false, xptInspectTop, {{inspect, true}, {"&Release", true}}, {}},
        {"crosspoint gains, FILE", kCmdXptGains, false, false,
         {"&Info", "-", "Res&et Gain", "-", "&Selection", "-", "&Navigation", "S&earch"},
         {{"Res&et Gain", true}, {"&Navigation/Go to Party Line &Volume view", true}},
         {"&Navigation/Go to Crosspoint &Volume view"}},
        {"party line gains, FILE", kCmdPLGains, false, false,
         {"&Info", "-", "Res&et Gain", "-", "&Selection", "-", "&Navigation", "S&earch"},
         {{"Res&et Gain", true}, {"&Navigation/Go to &Keypanel view", true}}, {}},
        {"trims, FILE", kCmdTrims, false, false, trimTop,
         {{"Input Gain/Reset", true}, {"Output Gain/Reset", true}, {"&Changes", false}, {"S&earch", true}}, {}},
        {"trims, ONLINE", kCmdTrims, true, false, trimTop, {{"&Changes", true}}, {}},
        {"VOX, FILE", kCmdVox, false, false, voxTop,
         {{"&Enable", true}, {"Threshold/Reset", true}, {"Hold Time/Reset", true}, {"&Changes", false}},
         {"Threshold/Set To:", "Hold Time/Set To:"}},
        {"VOX, ONLINE", kCmdVox, true, false, voxTop, {{"&Changes", true}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileFrame f;
        // Written for each case, false as well as true, so one case's setting does not carry over
        // into the next.
        CurrentPreferences().advanced.AllowXptInspectInFileMode = c.inspectInFile;
        f.Place(16).item = 7;
        f.Place(23).item = 7;
        f.Place(24).item = 7;
        f.frame->OnCommand(c.command);
        Pump();
        auto* view = qobject_cast<CItemView*>(f.frame->ActiveView());
        ASSERT_NE(view, nullptr);
        // Only the mode value changes; there is no link. It is set after the view has opened and
        // before the right click, so the menu has to read the mode when it is shown.
        if (c.online)
            f.frame->Mode().appMode = kAppModeOnline;
        // One row of the current list: port 3, or party line 3.
        if (c.command == kCmdXpt)
            view->ActivateList1679();
        CZunListCtrl& list = *view->GetListCtrl(view->CurrentListIndex());
        SelectPorts(list, {3});
        const ShownMenu shown = RightClick(list, {}, c.command == kCmdXpt && c.online
                                                         ? QStringLiteral("xpt-table-context-menu")
                                                         : QString());
        EXPECT_EQ(shown.top, c.top);
        for (const auto& [path, enabled] : c.items) {
            // Stops the test here, since at() on the next line throws for a missing path.
            ASSERT_TRUE(shown.Has(path)) << path;
            EXPECT_EQ(shown.enabled.at(path), enabled) << path;
        }
        for (const std::string& path : c.absent)
            EXPECT_FALSE(shown.HasPrefix(path)) << path;
        f.frame->Mode().appMode = kAppModeFile;
    }
}

TEST(FrameGainViewMenus, ChosenItemsReachTheViewThroughTheFrame)
{
    FileFrame f;
    f.Place(16).item = 7;
    f.Place(23).item = 7;

    // Crosspoints: "&Force" on the listening list forces port 3 into port 7.
    auto* xpt = f.Open<CXptTableView>(kCmdXpt);
    ASSERT_NE(xpt, nullptr);
    xpt->ActivateList1679();
    SelectPorts(*xpt->ListeningList(), {3});
    const int undoBefore = f.frame->UndoCount();
    RightClick(*xpt->ListeningList(), "&Force");
    // The listening port comes first, then the one it hears: 7 listens to 3.
    EXPECT_TRUE(f.doc.IsXptForced(7, 3));
    EXPECT_EQ(f.frame->UndoCount(), undoBefore + 1);
    // "&Selection/&All" selects every row of the current list, as its button does.
    RightClick(*xpt->ListeningList(), "&Selection/&All");
    EXPECT_EQ(int(xpt->ListeningList()->GetSelectedItems(1000).size()), kPorts);
    // Relies on the step before: with every row selected, inverting leaves none.
    RightClick(*xpt->ListeningList(), "&Selection/&Invert");
    EXPECT_TRUE(xpt->ListeningList()->GetSelectedItems(1000).empty());

    // Crosspoint gains: "Set &Gain to:" stores the combo's level.
    auto* gains = f.Open<CPortVolView>(kCmdXptGains);
    ASSERT_NE(gains, nullptr);
    SelectPorts(*gains->TheList(), {4});
    // Kept as the reference, so the reset below can be checked without naming a level.
    const int unity = gains->GetLevel(4, 1);
    RightClick(*gains->TheList(), "Set &Gain to:" + ChooseNonZeroLevel(*gains->LevelCombo()));
    EXPECT_NE(gains->GetLevel(4, 1), unity);
    RightClick(*gains->TheList(), "Res&et Gain");
    EXPECT_EQ(gains->GetLevel(4, 1), unity);

    // Trims: the output gain only.
    auto* trims = f.Open<CTrimView>(kCmdTrims);
    ASSERT_NE(trims, nullptr);
    SelectPorts(*trims->TheList(), {5});
    // The second argument picks the side: 1 is the input gain, 0 the output gain.
    const int input = trims->GetLevel(5, 1);
    const int output = trims->GetLevel(5, 0);
    RightClick(*trims->TheList(), "Output Gain/Set To:" + ChooseNonZeroLevel(*trims->LevelCombo()));
    EXPECT_EQ(trims->GetLevel(5, 1), input);
    EXPECT_NE(trims->GetLevel(5, 0), output);

    // VOX: "&Enable" turns the port's VOX on, and the checked item off again.
    auto* vox = f.Open<CVoxView>(kCmdVox);
    ASSERT_NE(vox, nullptr);
    SelectPorts(*vox->TheList(), {6});
    ASSERT_NE(VoxOf(f.doc, 6), nullptr);
    ASSERT_FALSE(VoxOf(f.doc, 6)->enabled);
    RightClick(*vox->TheList(), "&Enable");
    EXPECT_TRUE(VoxOf(f.doc, 6)->enabled);
    // The row is selected again before each right click, so the step does not depend on what the
    // previous command did to the selection.
    SelectPorts(*vox->TheList(), {6});
    RightClick(*vox->TheList(), "&Enable");
    EXPECT_FALSE(VoxOf(f.doc, 6)->enabled);
    // The threshold's "Set To:" takes the slider's value.
    vox->Slider(CVoxView::kThresholdSlider)->setValue(CVoxSettings::kDefaultThreshold + 12);
    // The menu quotes this same text, so it is read from the view after the slider has moved. The
    // value is 12 above the default, so a threshold left at its default would fail the check
    // below.
    const std::string threshold = vox->ValueText(CVoxView::kThresholdText)->text().toStdString();
    SelectPorts(*vox->TheList(), {6});
    RightClick(*vox->TheList(), "Threshold/Set To:" + threshold);
    EXPECT_EQ(VoxOf(f.doc, 6)->threshold, CVoxSettings::kDefaultThreshold + 12);
}

TEST(FrameGainViewMenus, CrosspointInfoLineTellsItsState)
{
    FileFrame f;
    f.Place(16).item = 7;
    auto* xpt = f.Open<CXptTableView>(kCmdXpt);
    ASSERT_NE(xpt, nullptr);
    xpt->ActivateList1679();
    CZunListCtrl& list = *xpt->ListeningList();
    // Opens the menu without choosing anything, so reading the state does not alter it. Both lines
    // are looked for each time: an empty answer means released, and two lines would show up as a
    // mismatch.
    const auto stateLines = [&] {
        SelectPorts(list, {3});
        const ShownMenu shown = RightClick(list);
        std::vector<std::string> lines;
        for (const char* line : {"&Info/Crosspoint is forced", "&Info/Crosspoint is inhibited"})
            if (shown.Has(line))
                lines.emplace_back(line);
        return lines;
    };
    // Released (as a new file holds it), then forced and inhibited through the menu.
    ASSERT_FALSE(f.doc.IsXptForced(7, 3));
    ASSERT_FALSE(f.doc.IsXptInhibited(7, 3));
    EXPECT_EQ(stateLines(), std::vector<std::string>{});
    SelectPorts(list, {3});
    RightClick(list, "&Force");
    // The document is checked first, so a failure in the next line points at the menu's text and
    // not at the command.
    ASSERT_TRUE(f.doc.IsXptForced(7, 3));
    EXPECT_EQ(stateLines(), std::vector<std::string>{"&Info/Crosspoint is forced"});
    SelectPorts(list, {3});
    RightClick(list, "&Inhibit");
    ASSERT_TRUE(f.doc.IsXptInhibited(7, 3));
    // Inhibiting a forced crosspoint replaces the force: the "forced" line must be gone, not
    // joined by a second one.
    EXPECT_EQ(stateLines(), std::vector<std::string>{"&Info/Crosspoint is inhibited"});
    SelectPorts(list, {3});
    RightClick(list, "&Release");
    EXPECT_EQ(stateLines(), std::vector<std::string>{});
}
