// Every view the frame opens holds its controls' texts at every font size
// the frame offers, and no control covers another: each view is opened
// through the frame's menu and the font size chosen there, as the operator
// does, in FILE mode and ONLINE against the intercom emulator.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QKeySequence>
#include <QPushButton>
#include <QTest>

#include "ControlFit.h"
#include "FrameIds.h"
#include "FrameMenu.h"
#include "FrameNetFixture.h"
#include "FramePump.h"
#include "emulator/EmuSeededSetup.h"
#include "ResourceListFrame.h"
#include "Screenshot.h"
#include "icom/Capabilities.h"
#include "icom/Preferences.h"
#include "icom/SystemAlpha.h"
#include "keypanel/gui/KeypanelView.h"
#include "model/SystemDesc.h"
#include "resources/gui/AlphasView.h"
#include "resources/gui/DlgAlphaDescEdit.h"
#include "resources/gui/DlgDuplicateAlphas.h"
#include "shell/CommandTable.h"
#include "ui/gui/AlphaEdit.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/ZunButton.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunFormView.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

struct FitFontSize {
    int command;
    int points;
    const char* name;
};
constexpr FitFontSize kFitFontSizes[] = {
    {32908, 9, "Small"}, {32907, 10, "Medium"}, {32906, 12, "Large"}, {32905, 14, "Extra Large"}};

// A view and how the operator opens it: a command of the menu bar, or
// the keys of a command the menu does not show.
struct FitView {
    int command;
    int kind;
    const char* keys = nullptr;
};

// The views opened outside the view table: the log, and ONLINE the memory
// view and the debug terminal.
constexpr FitView kFitLogView = {32835, 33};
constexpr FitView kFitMemoryView = {32848, 20, "Ctrl+Shift+M"};
constexpr FitView kFitDebugTerminal = {32981, 34, "Ctrl+Alt+M"};
constexpr int kFitDebugTerminalCapability = 66;
constexpr int kFitCodeTrunkPorts = 197;

// A description as long as the intercom keeps them.
const char* const kFitDescription = "MAIN STUDIO CONTROL ROOM";
constexpr int kFitItemKinds = 80;

// The intercom's own features and those every view of the menu asks for.
void AddViewCapabilities(CIntercom& icom)
{
    for (const ViewCommand& command : ViewCommands())
        if (command.capability >= 0)
            icom.SetCapability(command.capability, true);
    icom.SetCapability(kFitDebugTerminalCapability, true);
}

void FitIntercom(CIntercom& icom)
{
    for (int bit = 0; bit < kCapabilityCount; ++bit)
        icom.SetCapability(bit, IsCapabilityPresentByDefault(bit));
    AddViewCapabilities(icom);
}

// Every item that has a description described at full length.
void DescribeItems(CMEROeditDoc& doc)
{
    static_assert(std::char_traits<char>::length("MAIN STUDIO CONTROL ROOM") == CSystemDesc::kWidth);
    for (int kind = 0; kind < kFitItemKinds; ++kind)
        doc.VisitDescriptions(kind, [](CIcomObject& object) {
            if (auto* description = dynamic_cast<CSystemDesc*>(&object))
                description->SetText(kFitDescription);
        });
}

// Runs a command of the frame's menu bar.
bool TriggerMenuCommand(CMainFrame& frame, int command)
{
    QAction* action = frame.Action(command);
    if (!action || !action->isEnabled())
        return false;
    action->trigger();
    Pump();
    return true;
}

// The faults of the view the frame shows, one line each.
std::string FaultsOfShownView(CMainFrame& frame)
{
    auto* view = qobject_cast<CZunFormView*>(frame.ActiveView());
    if (!view)
        return "  no form view shown\n";
    std::string text;
    for (const std::string& fault : ControlFit::Faults(*view, {view->HorizontalScrollBar(), view->VerticalScrollBar()}))
        text += "  " + fault + "\n";
    return text;
}

// Presses the keys on the frame's window.
void PressKeys(CMainFrame& frame, const char* keys)
{
    const QKeySequence sequence(QString::fromLatin1(keys));
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &frame;
    QTest::keyClick(target, sequence[0].key(), sequence[0].keyboardModifiers());
    Pump();
}

// Opens each view at each font size and answers the faults found; shown
// gets the view kinds shown. A command the frame disables (the intercom
// lacks what it needs) opens nothing. Each view's picture at the largest
// size is saved under the name's prefix for a look.
std::string FaultsOverViews(CMainFrame& frame, const std::vector<FitView>& views, std::set<int>& shown,
                            const QString& prefix)
{
    std::string faults;
    for (const FitFontSize& size : kFitFontSizes) {
        SCOPED_TRACE(size.name);
        for (auto [command, kind, keys] : views) {
            SCOPED_TRACE(command);
            if (keys)
                PressKeys(frame, keys);
            else if (!TriggerMenuCommand(frame, command))
                continue;
            EXPECT_EQ(frame.CurrentViewKind(), kind);
            // The size is chosen with the view shown, as the menu offers it.
            EXPECT_TRUE(TriggerMenuCommand(frame, size.command));
            EXPECT_EQ(frame.ViewFontSize(), size.points);
            auto* view = qobject_cast<CZunFormView*>(frame.ActiveView());
            if (!view || view->font().pointSize() != size.points) {
                ADD_FAILURE() << "the view is not shown at " << size.points << " points";
                continue;
            }
            shown.insert(kind);
            if (&size == &kFitFontSizes[std::size(kFitFontSizes) - 1])
                SaveScreenshot(frame, prefix + QString::number(command));
            const std::string found = FaultsOfShownView(frame);
            if (!found.empty())
                faults += std::string(size.name) + ", command " + std::to_string(command) + " " +
                          view->metaObject()->className() + " (view kind " + std::to_string(kind) + "):\n" + found;
        }
    }
    return faults;
}

// The views the table's commands open (FILE mode: those it opens there),
// each view kind with its item once: the menu's and the tool bar's
// commands open the same views.
std::vector<FitView> TableViews(bool online)
{
    std::vector<FitView> views;
    std::set<std::pair<int, int>> opened; // view kind, item
    for (const ViewCommand& command : ViewCommands())
        if ((online || command.condition != ViewCondition::Online) &&
            opened.insert({command.viewKind, command.item}).second)
            views.push_back({command.id, command.viewKind});
    return views;
}

std::set<int> KindsOf(const std::vector<FitView>& views)
{
    std::set<int> kinds;
    for (const FitView& view : views)
        kinds.insert(view.kind);
    return kinds;
}

// The desktop's font at a size: the dialogs take it, not the views' size.
// The font before comes back whatever happens.
class DesktopFontSize {
public:
    explicit DesktopFontSize(int points)
    {
        QFont font = m_saved;
        font.setPointSize(points);
        QApplication::setFont(font);
    }
    ~DesktopFontSize() { QApplication::setFont(m_saved); }
    DesktopFontSize(const DesktopFontSize&) = delete;
    DesktopFontSize& operator=(const DesktopFontSize&) = delete;

private:
    QFont m_saved = QApplication::font();
};

constexpr int kFitCmdPortAlphas = 32803;

// Ports with every alpha the alpha dialog and its duplicate box show: both
// directions, every size, the lookup name.
void FitIntercomWithEveryAlpha(CIntercom& icom)
{
    FitIntercom(icom);
    for (int bit : {31, 33, 53, 57})
        icom.SetCapability(bit, true);
    icom.options |= IntercomOption::UseInputAlphas | IntercomOption::UseLookupAlphas;
}

} // namespace

TEST(FrameViewFit, EveryViewHoldsItsTextsAtEveryFontSize)
{
    ResourceListTest::Frame f(FitIntercom);
    DescribeItems(f.doc);
    f.frame->resize(1024, 720);
    std::vector<FitView> views = TableViews(false);
    views.push_back(kFitLogView);
    std::set<int> shown;
    EXPECT_EQ(FaultsOverViews(*f.frame, views, shown, QStringLiteral("view-fit-file-")), "");
    EXPECT_EQ(shown, KindsOf(views));
}

// The Duplicate Alphas box that storing a duplicate alpha opens, with every
// alpha size and alias shown: the one-row list of the alpha being stored,
// and the list of the alphas it conflicts with, show their rows whole
// beside their headings and the scroll bar their many columns need, at the
// box's opening size at every font size.
TEST(FrameViewFit, TheDuplicateAlphasBoxHoldsItsRowsAtEveryFontSize)
{
    ResourceListTest::Frame f(FitIntercomWithEveryAlpha);
    CurrentPreferences().alphas.ShowAllSizes = true;
    CurrentPreferences().alphas.EnableTrunkingSupport = true;
    CurrentPreferences().alphas.PromptOnCreateDuplicate = true;
    f.frame->resize(1024, 720);
    for (const int port : {1, 2}) {
        CSystemAlpha* alpha = f.doc.FindAlphaObject(0, port, 0, 0);
        ASSERT_NE(alpha, nullptr);
        alpha->SetText(port == 1 ? "ONE " : "TWIN", 4, 0, 0);
    }
    ASSERT_TRUE(TriggerMenuCommand(*f.frame, kFitCmdPortAlphas));
    auto* view = qobject_cast<CAlphasView*>(f.frame->ActiveView());
    ASSERT_NE(view, nullptr);
    std::string faults;
    for (const FitFontSize& size : kFitFontSizes) {
        SCOPED_TRACE(size.name);
        const DesktopFontSize font(size.points);
        bool checked = false;
        ResourceListTest::InDialog<CDlgAlphaDescEdit>(*view->TheList(), 1, [&](CDlgAlphaDescEdit& dialog) {
            const ModalWatchScope box(WhenModal([&](QWidget* window) {
                auto* warning = qobject_cast<CDlgWarnDuplicateAlpha*>(window);
                ASSERT_NE(warning, nullptr);
                Pump();
                const CZunListCtrl& fresh = *warning->NewEntryList();
                EXPECT_EQ(fresh.GetRowCount(), 1);
                EXPECT_TRUE(fresh.horizontalScrollBar()->isVisible()) << "the columns are wider than the box";
                checked = true;
                std::vector<std::string> found;
                for (const CZunListCtrl* list : {warning->NewEntryList(), warning->EntryList()})
                    ControlFit::RowFaults(*list, found);
                for (const std::string& fault : found)
                    faults += std::string(size.name) + ": " + fault + "\n";
                if (&size == &kFitFontSizes[std::size(kFitFontSizes) - 1])
                    SaveScreenshot(*warning, QStringLiteral("view-fit-duplicate-alphas"));
                warning->CancelButton()->click();
            }));
            CAlphaEdit* edit = dialog.FieldEdit(0);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, QStringLiteral("TWIN"));
            dialog.DoneButton()->click();
        });
        EXPECT_TRUE(checked) << "no Duplicate Alphas box";
    }
    EXPECT_EQ(faults, "");
}

TEST(FrameViewFit, EveryViewHoldsItsTextsOnline)
{
    EmuHelloConfig hello;
    hello.statusFlags = kEmuHelloCapabilities | kEmuHelloExtended;
    FrameNetRig rig(hello);
    // The intercom has what the views ask for: their own capabilities,
    // volumes, descriptions, VOX, the trunk and bus expander links, RWS
    // panel and I/O card descriptions and the debug terminal; port 1 is a
    // trunk port.
    rig.emu.SetReply(93, EmuCapabilityReply({3, 13, 18, 22, 44, 46, 47, 48, 66, 73, 74, 75, 83, 89, 90, 94, 99, 100}));
    rig.emu.SetHandler(kFitCodeTrunkPorts, [](EmuSetupStore&, const EmuFrame& request) {
        EmuAnswer answer;
        if (request.data.size() >= 4) {
            const int first = request.data[0] << 8 | request.data[1];
            const int count = request.data[2] << 8 | request.data[3];
            answer.data.assign(size_t(count + 7) / 8, 0);
            if (first == 0 && count > 0)
                answer.data[0] = 0x01;
        }
        return answer;
    });
    // The operator has the debug terminal and trunking support on.
    AppPreferences preferences;
    preferences.LoadAdvancedPreferences();
    preferences.advanced.AllowDebugTerminal = true;
    preferences.alphas.EnableTrunkingSupport = true;
    preferences.SaveAdvancedPreferences();
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Online());
    DescribeItems(rig.document);
    rig.frame->resize(1024, 720);
    rig.frame->show();
    // The trunk port views wait for the intercom's trunk ports.
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.frame->IsCommandAvailable(32912); }));
    std::vector<FitView> views = TableViews(true);
    views.insert(views.end(), {kFitLogView, kFitMemoryView, kFitDebugTerminal});
    std::set<int> shown;
    EXPECT_EQ(FaultsOverViews(*rig.frame, views, shown, QStringLiteral("view-fit-online-")), "");
    EXPECT_EQ(shown, KindsOf(views));
}

// The Cancel Changes box as the keypanel view and the Port Alphas view open
// it from the Edit menu, ONLINE with a change of the operator's pending:
// its message and its check box's caption are set as it opens, and it shows
// them whole, as wide as its title needs, at every font size.
TEST(FrameViewFit, TheCancelChangesBoxShowsItsWholeTextsAtEveryFontSize)
{
    FrameNetRig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Online());
    rig.frame->resize(1024, 720);
    rig.frame->show();
    struct Case {
        const char* name;
        int command;
        std::function<void()> change; // the operator's change, with the view shown
    };
    const Case cases[] = {
        {"keypanel view", kCmdKeypanels,
         [&] {
             auto* view = qobject_cast<CKeypanelView*>(rig.frame->ActiveView());
             ASSERT_NE(view, nullptr);
             QTest::mouseClick(view->RestrictBox(false, 0), Qt::LeftButton);
         }},
        {"Port Alphas view", kFitCmdPortAlphas,
         [&] {
             auto* view = qobject_cast<CAlphasView*>(rig.frame->ActiveView());
             ASSERT_NE(view, nullptr);
             ResourceListTest::InDialog<CDlgAlphaDescEdit>(*view->TheList(), 1, [](CDlgAlphaDescEdit& dialog) {
                 CAlphaEdit* edit = dialog.FieldEdit(0);
                 edit->setFocus();
                 edit->selectAll();
                 QTest::keyClicks(edit, QStringLiteral("EDIT"));
                 dialog.DoneButton()->click();
             });
         }},
    };
    std::string faults;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TriggerMenuCommand(*rig.frame, c.command));
        c.change();
        Pump();
        for (const FitFontSize& size : kFitFontSizes) {
            SCOPED_TRACE(size.name);
            const DesktopFontSize font(size.points);
            const ModalWatchScope watch(WhenModal([&](QWidget* window) {
                auto* box = qobject_cast<CDlgConfirmUndoChanges*>(window);
                ASSERT_NE(box, nullptr);
                EXPECT_TRUE(box->MessageLabel()->text().startsWith(QStringLiteral("Please confirm that you wish to")));
                EXPECT_FALSE(box->AllItemsBox()->text().trimmed().isEmpty());
                const std::string place = std::string(c.name) + ", " + size.name + ": ";
                for (const std::string& fault : ControlFit::Faults(*box))
                    faults += place + fault + "\n";
                if (box->width() < TitleBarWidth(*box))
                    faults += place + "the box is " + std::to_string(box->width()) + " wide, its title needs " +
                              std::to_string(TitleBarWidth(*box)) + "\n";
                if (&size == &kFitFontSizes[std::size(kFitFontSizes) - 1])
                    SaveScreenshot(*box, QStringLiteral("view-fit-cancel-changes-") + QString::number(c.command));
                box->Button(CDlgConfirmUndoChanges::kIdCancel)->click();
            }));
            ChooseByLetters(*rig.frame, QStringLiteral("&Edit"), kCmdCancelChanges);
            EXPECT_TRUE(watch.Watch().Acted()) << "no Cancel Changes box";
        }
    }
    EXPECT_EQ(faults, "");
}
