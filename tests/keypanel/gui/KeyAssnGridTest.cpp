// The key assignment palette inside the real main frame, offscreen: shown
// and hidden through the frame's command route and view switches, its menu
// chosen as the operator does, cells picked and dragged onto keys, its
// settings written to and read from the settings file.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <memory>
#include <string>

#include "../../shell/gui/FrameFileScript.h"
#include "../../shell/gui/ModalHelper.h"
#include "../../shell/gui/FrameIds.h"
#include "KeyDragDriver.h"
#include "KeypanelFrameFixture.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "gui/Screenshot.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Preferences.h"
#include "icom/SystemAlpha.h"
#include "keypanel/KeyDragData.h"
#include "keypanel/KeypanelViewState.h"
#include "keypanel/gui/AssnEdit.h"
#include "keypanel/gui/DragCursors.h"
#include "keypanel/gui/KeyAssnEdit.h"
#include "keypanel/gui/KeyAssnGrid.h"
#include "keypanel/gui/KeypanelView.h"
#include "model/MEROeditDoc.h"
#include "model/Matrix.h"
#include "platform/Profile.h"
#include "platform/gui/WidgetMessageTarget.h"
#include "platform/Registry.h"
#include "resources/gui/DlgAlphaDescEdit.h"
#include "ui/gui/AlphaEdit.h"
#include "ui/gui/ZunButton.h"
#include "shell/gui/MainFrame.h"

namespace {

// View kinds passed to the frame's OpenView: the first hides the palette, the second keeps it
// beside the view.
constexpr int kViewKindPartyLines = 1;
constexpr int kViewKindAssignmentGroups = 35;

// Opens the palette's right-click menu and chooses the item at path
// ("&Font/&Large"); the texts shown are collected.
std::vector<std::string> ChooseFromMenu(QWidget& target, const QPoint& at, const std::vector<QString>& path)
{
    // The watch is set up before the context menu event is sent, because its callback has to run
    // while the popup is open. The texts are gathered before an item is triggered, so a check mark
    // shows the state before the choice.
    std::vector<std::string> shown;
    const ModalWatchScope menu(WhenPopup([&](QWidget* window) {
        auto* popup = qobject_cast<QMenu*>(window);
        ASSERT_NE(popup, nullptr);
        // Separators are left out and submenus are listed by their title alone, so "&Font" is one
        // entry whatever it contains.
        for (QAction* action : popup->actions())
            if (!action->isSeparator())
                shown.push_back(action->text().toStdString() + (action->isChecked() ? " (checked)" : ""));
        QMenu* menu = popup;
        // Each step but the last moves into a submenu. For {"&Font", "&Large"} the first pass
        // makes the Font submenu current and the second triggers Large in it. An empty path
        // triggers nothing and just lists the menu; a text that is not found ends the walk, so
        // callers check the resulting state.
        for (size_t i = 0; i < path.size() && menu; ++i) {
            QAction* found = nullptr;
            for (QAction* action : menu->actions())
                if (action->text() == path[i])
                    found = action;
            if (!found)
                break;
            if (i + 1 == path.size())
                found->trigger();
            else
                menu = found->menu();
        }
        // The popup is closed here whether or not an item was triggered, so the sending of the
        // event below can come to its end.
        popup->close();
    }));
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target.mapToGlobal(at));
    QApplication::sendEvent(&target, &event);
    EXPECT_TRUE(menu.Watch().Acted()) << "no menu shown";
    return shown;
}

// Copies the drag block an assignment edit asks its owner to complete.
class BlockWatch : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Private messages arrive as events of their own type, so the cast is made after the type
        // is checked. The QByteArray constructor copies the bytes, which keeps the block readable
        // after the sender's buffer is gone.
        if (event->type() == PrivateMessageEvent::EventType()) {
            const auto* message = static_cast<PrivateMessageEvent*>(event);
            if (message->msg == AssnEditMsg::CompleteDragBlock)
                block = QByteArray(reinterpret_cast<const char*>(message->lParam), qsizetype(kKeyDragDataSize));
        }
        // Returning false lets the event go on to the palette, which still has to complete the
        // block itself.
        return false;
    }
    QByteArray block;
};

} // namespace

using KeyAssnGridGui = KeypanelFrameGui;

TEST_F(KeyAssnGridGui, TheGridCommandShowsAndHidesThePaletteAndViewSwitchesFollowIt)
{
    OpenFrame();
    SetAlpha(ItemKind::Port, 3, "DESK");
    SetAlpha(ItemKind::Port, 1, "ZULU");
    frame->OnCommand(kCmdKeypanels);
    ASSERT_NE(View(), nullptr);
    // A palette that has not been created counts as hidden: the null pointer ends the expression
    // before isVisible is called.
    EXPECT_EQ(frame->Palette() && frame->Palette()->isVisible(), false);
    ASSERT_TRUE(frame->IsCommandAvailable(kCmdPalette)) << "the palette is built";

    frame->OnCommand(kCmdPalette);
    CKeyAssnGrid* palette = frame->Palette();
    ASSERT_NE(palette, nullptr);
    EXPECT_TRUE(palette->isVisible());
    EXPECT_TRUE(CurrentPreferences().startup.AutoShowGrid);
    EXPECT_TRUE(palette->windowFlags() & Qt::WindowStaysOnTopHint);
    // FILE mode: no matrix combo, the title is the short kind name, the
    // entries sorted by alpha.
    EXPECT_FALSE(palette->IsMatrixComboShown());
    EXPECT_EQ(palette->windowTitle(), "PP");
    EXPECT_EQ(palette->CategoryCombo()->itemText(0), "PP");
    EXPECT_EQ(palette->Columns(), 1);
    EXPECT_EQ(palette->Rows(), 6);
    // Port 3 comes before port 1 because DESK sorts ahead of ZULU; sorted by number, the order
    // would be the reverse.
    EXPECT_EQ(palette->Cell(0)->text(), "DESK");
    // A KeyAssn is written as kind, number, matrix, so this is port 3 of matrix 0.
    EXPECT_EQ(palette->Cell(0)->Assignment(), (KeyAssn{0, 3, 0}));
    EXPECT_TRUE(palette->Cell(5)->isVisible());
    EXPECT_FALSE(palette->Cell(6)->isVisible());
    // The maximum is 131 for 136 entries and six rows. At 130 the last entry already stands in the
    // bottom row, so the bar can go one row further.
    EXPECT_EQ(palette->ScrollBar()->maximum(), 136 - 6 + 1);
    // The wheel moves one row, but not while a combo has the focus.
    const auto wheel = [&](int delta) {
        // A delta of -120 is one wheel notch downwards and moves the first entry from 0 to 1.
        const QPointF at(5, 40);
        QWheelEvent event(at, palette->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(palette, &event);
    };
    const KeyAssn top = palette->Cell(0)->Assignment();
    wheel(-120);
    EXPECT_EQ(palette->FirstEntry(), 1);
    EXPECT_EQ(palette->ScrollBar()->value(), 1);
    palette->activateWindow();
    palette->CategoryCombo()->setFocus();
    // The focus has to have reached the combo before the wheel turns; otherwise the palette would
    // scroll and the check below would fail for the wrong reason.
    ASSERT_TRUE(PumpEventsUntil([&] { return QApplication::focusWidget() == palette->CategoryCombo(); }));
    wheel(-120);
    EXPECT_EQ(palette->FirstEntry(), 1) << "the combo keeps the wheel";
    palette->CategoryCombo()->clearFocus();
    // With the focus off the combo the wheel works again, and one notch up brings back the entry
    // that was at the top.
    wheel(120);
    EXPECT_EQ(palette->FirstEntry(), 0);
    EXPECT_EQ(palette->Cell(0)->Assignment(), top);

    // The view and the palette beside it, as the operator sees them.
    const QPixmap view = frame->grab();
    // Both pictures are taken now, while the view and the palette are visible together; the view
    // switch below hides the palette.
    const QPixmap grid = palette->grab();
    QPixmap both(view.width() + grid.width() + 8, std::max(view.height(), grid.height()));
    both.fill(Qt::darkGray);
    {
        // The painter lives in its own block because it has to finish with the pixmap before the
        // label takes it.
        QPainter painter(&both);
        painter.drawPixmap(0, 0, view);
        painter.drawPixmap(view.width() + 8, 0, grid);
    }
    SaveScreenshot(*palette, QStringLiteral("key-assignment-palette"));
    {
        QLabel label;
        label.setPixmap(both);
        label.resize(both.size());
        SaveScreenshot(label, QStringLiteral("keypanel-view-with-palette"));
    }

    // Another view hides it; the keypanel view shows it again.
    frame->OpenView(kViewKindPartyLines, 0);
    // This hiding lasts while the other view is shown. It differs from the palette command and
    // Escape below, which also clear AutoShowGrid.
    EXPECT_FALSE(palette->isVisible());
    frame->OnCommand(kCmdKeypanels);
    ASSERT_NE(View(), nullptr);
    EXPECT_TRUE(palette->isVisible());
    EXPECT_TRUE(frame->IsCommandAvailable(kCmdPalette));

    // The command again hides it and remembers that for the next start.
    frame->OnCommand(kCmdPalette);
    EXPECT_FALSE(palette->isVisible());
    EXPECT_FALSE(CurrentPreferences().startup.AutoShowGrid);
    frame->OnCommand(kCmdPalette);
    EXPECT_TRUE(palette->isVisible());

    // Escape closes it for good: a view switch does not bring it back.
    QTest::keyClick(palette->Cell(0), Qt::Key_Escape);
    EXPECT_FALSE(palette->isVisible());
    // Escape is sent to a cell, yet it closes the whole palette and clears the preference, so
    // returning to the keypanel view finds nothing to show again.
    EXPECT_FALSE(CurrentPreferences().startup.AutoShowGrid);
    frame->OpenView(kViewKindPartyLines, 0);
    frame->OnCommand(kCmdKeypanels);
    ASSERT_NE(View(), nullptr);
    EXPECT_FALSE(palette->isVisible());
}

TEST_F(KeyAssnGridGui, TheMenuSortsChangesTheFontAndOffersTheCategories)
{
    OpenFrame();
    // AAAA puts port 3 at the top while the palette sorts by alpha, so the change to number order
    // can be seen in the first cell.
    SetAlpha(ItemKind::Port, 3, "AAAA");
    CKeyAssnGrid* palette = ShowPalette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->Cell(0)->Assignment().number, 3);

    // The palette's own menu, its commands carried out by the palette.
    const auto shown = ChooseFromMenu(*palette, QPoint(2, 2), {QStringLiteral("Sort by &Number")});
    // Sort by Alpha is still checked because the texts were read before Sort by Number was
    // triggered.
    EXPECT_EQ(shown, (std::vector<std::string>{"Sort by &Alpha (checked)", "Sort by &Number",
                                                "Auto &Follow Main Window", "Auto &Hide / Restore", "&Font"}));
    EXPECT_FALSE(palette->SortsByAlpha());
    EXPECT_EQ(palette->Cell(0)->Assignment().number, 1);
    EXPECT_EQ(palette->Cell(2)->Assignment().number, 3);

    // The height is kept before the font changes, since the cells are resized with it.
    const int smallHeight = palette->CellHeight();
    ChooseFromMenu(*palette, QPoint(2, 2), {QStringLiteral("&Font"), QStringLiteral("&Extra Large")});
    EXPECT_EQ(palette->PointSize(), 14);
    EXPECT_GT(palette->CellHeight(), smallHeight);
    // The point size is turned into pixels with integer division: 14 points at 96 dpi give 14 * 96
    // / 72 = 18.
    EXPECT_EQ(palette->Cell(0)->font().pixelSize(), 14 * palette->logicalDpiY() / 72);

    ChooseFromMenu(*palette, QPoint(2, 2), {QStringLiteral("Auto &Follow Main Window")});
    EXPECT_TRUE(CurrentPreferences().startup.AutoFollowGrid);
    // The position is read after the preference is on and before the frame moves; the events are
    // then processed so that the palette can follow by the same offset.
    const QPoint before = palette->pos();
    frame->move(frame->pos() + QPoint(30, 20));
    QApplication::processEvents();
    EXPECT_EQ(palette->pos(), before + QPoint(30, 20)) << "the palette follows the frame";

    // Categories: each kind with items, chosen from the combo.
    QComboBox* categories = palette->CategoryCombo();
    ASSERT_GE(categories->count(), 2);
    EXPECT_EQ(categories->itemText(1), "PL");
    // Choosing a category changes the kind, the title and the cells together. The first party line
    // is {1, 1, 0}: kind 1, number 1, matrix 0.
    palette->ChooseCategory(1);
    EXPECT_EQ(palette->CategoryKind(), ItemKind::PartyLine);
    EXPECT_EQ(palette->windowTitle(), "PL");
    EXPECT_EQ(palette->Cell(0)->Assignment(), (KeyAssn{1, 1, 0}));

    // The cell's menu names its item first.
    const auto cellMenu = ChooseFromMenu(*palette->Cell(0), QPoint(3, 3), {});
    // With an empty path nothing is triggered; the list is checked for entries before its front is
    // read.
    ASSERT_FALSE(cellMenu.empty());
    EXPECT_EQ(cellMenu.front(), "&Info");
}

TEST_F(KeyAssnGridGui, ADoubleClickedCellAppliesItsAssignmentToEachKeyClicked)
{
    OpenFrame();
    // AAAA brings port 9 to the first cell, which is the one double-clicked below.
    SetAlpha(ItemKind::Port, 9, "AAAA");
    frame->OnCommand(kCmdKeypanels);
    CKeypanelView* view = View();
    ASSERT_NE(view, nullptr);
    frame->OnCommand(kCmdPalette);
    CKeyAssnGrid* palette = frame->Palette();
    ASSERT_NE(palette, nullptr);
    ASSERT_EQ(palette->Cell(0)->Assignment(), (KeyAssn{0, 9, 0}));
    // Opening the frame and the view may leave records of their own, so the test compares against
    // this count instead of zero.
    const int undoBefore = frame->UndoCount();

    QTest::mouseDClick(palette->Cell(0), Qt::LeftButton);
    // Pick mode is asked of the class, not of one cell: the double click on the palette changes
    // what a click on the view's key edits does.
    ASSERT_TRUE(CAssnEdit::IsPickMode());
    for (int key : {2, 4, 6})
        QTest::mouseClick(view->Edit(1, key), Qt::LeftButton);
    // The keys are read from the document at the port and setup page the view shows, on the same
    // row 1 that was clicked. Three clicked keys make three undo records, so they can be undone
    // one by one.
    for (int key : {2, 4, 6})
        EXPECT_EQ(doc.GetPortKeyAssn(view->ShownPort(), 1, view->ShownSetupPage(), key, 0), (KeyAssn{0, 9, 0}));
    EXPECT_EQ(frame->UndoCount(), undoBefore + 3);
    // A left click on a palette cell ends pick mode.
    QTest::mouseClick(palette->Cell(1), Qt::LeftButton);
    EXPECT_FALSE(CAssnEdit::IsPickMode());
}

TEST_F(KeyAssnGridGui, ACellDragCarriesTheDragBlockOfItsAssignment)
{
    OpenFrame();
    CKeyAssnGrid* palette = ShowPalette();
    ASSERT_NE(palette, nullptr);
    CAssnDummyEdit* cell = palette->Cell(1);
    const KeyAssn dragged = cell->Assignment();

    // The block as the cell hands it to its owner before the drag runs.
    BlockWatch watch;
    // The filter sits on the palette, because the cell sends its request to its owner and not to
    // itself.
    palette->installEventFilter(&watch);
    const QPoint start(4, 4);
    QTest::mousePress(cell, Qt::LeftButton, Qt::NoModifier, start);
    // The move goes four pixels beyond the distance at which Qt counts a drag, so the press
    // becomes a drag and not a click.
    QTest::mouseMove(cell, start + QPoint(QApplication::startDragDistance() + 4, 0));
    QTest::mouseRelease(cell, Qt::LeftButton, Qt::NoModifier, start);
    const QByteArray& block = watch.block;
    // The size has to be checked first: the span below reads kKeyDragDataSize bytes, and the block
    // is empty if no request was sent.
    ASSERT_EQ(block.size(), qsizetype(kKeyDragDataSize));
    KeyDragData data;
    ASSERT_TRUE(DecodeKeyDragData(std::span(reinterpret_cast<const uint8_t*>(block.constData()), kKeyDragDataSize),
                                  data));
    EXPECT_EQ(data.assignment, dragged);
    EXPECT_EQ(data.signature, CurrentIntercomKey());
    EXPECT_EQ(cell->Assignment(), dragged) << "a palette cell is never emptied";
}

TEST_F(KeyAssnGridGui, StoredSettingsAreClampedOnLoadAndSavedWithTheFrame)
{
    // Settings edited by hand: too many cells, a size no font has, and a
    // placement half off the screen.
    m_registry.SetInt(Section(), "GridXSize", 2000);
    m_registry.SetInt(Section(), "GridYSize", 2000);
    m_registry.SetInt(Section(), "GridPtSize", 500);
    // The rectangle is left, top, right, bottom: 200 wide and 200 high, with its left 150 pixels
    // beyond the screen's edge.
    const auto placement = EncodePalettePlacement(PaletteRect{-150, 30, 50, 230});
    m_registry.SetBinary(Section(), "GridWindowPlacement", placement);
    // The settings have to be in the registry before the frame and its palette are built, since
    // they are read then.
    OpenFrame();
    CKeyAssnGrid* palette = ShowPalette();
    ASSERT_NE(palette, nullptr);
    // The stored 2000 by 2000 would ask for four million cells; the product is brought within the
    // limit while at least one row remains.
    EXPECT_LE(palette->Columns() * palette->Rows(), kPaletteMaxCells);
    EXPECT_GE(palette->Rows(), 1);
    // A size of 500 is not brought to the nearest font size but replaced by 9.
    EXPECT_EQ(palette->PointSize(), 9);
    const PaletteRect desktop = palette->Desktop();
    EXPECT_GE(palette->frameGeometry().left(), desktop.left) << "brought onto the screen";
    EXPECT_LE(palette->frameGeometry().right(), desktop.right);

    // A record of another size is left alone.
    const std::vector<uint8_t> odd(40, 0x11);
    EXPECT_FALSE(DecodePalettePlacement(odd));

    // Large is 12 points, which differs from both the stored 500 and the replacement 9, so the
    // saved number must come from this choice.
    ChooseFromMenu(*palette, QPoint(2, 2), {QStringLiteral("&Font"), QStringLiteral("&Large")});
    // Columns, rows and position are read after the font change and before the frame goes, as
    // these are the values that should be saved.
    const int columns = palette->Columns(), rows = palette->Rows();
    const QPoint at = palette->pos();
    // Destroying the frame writes the settings. The palette pointer must not be used after this
    // line, which is why the checks use the copies.
    frame.reset();
    EXPECT_EQ(m_registry.GetInt(Section(), "GridPtSize"), 12);
    EXPECT_EQ(m_registry.GetInt(Section(), "GridXSize"), columns);
    EXPECT_EQ(m_registry.GetInt(Section(), "GridYSize"), rows);
    EXPECT_EQ(m_registry.GetInt(Section(), "ShowingLists"), 0);
    const auto saved = m_registry.GetBinary(Section(), "GridWindowPlacement");
    ASSERT_TRUE(saved);
    const auto rect = DecodePalettePlacement(*saved);
    ASSERT_TRUE(rect);
    EXPECT_EQ(QPoint(rect->left, rect->top), at);
}

TEST_F(KeyAssnGridGui, OnlineWithTrunkingTheMatrixComboChoosesATrunkedMatrix)
{
    doc.m_definedMatrices.SetAt(0, true);
    // Matrices are indexed from zero here, while the combo below stores the index plus one: index
    // 2 is found as data 3.
    doc.m_definedMatrices.SetAt(2, true);
    doc.SetItemCount(ItemKind::IFB, 10, 2);
    doc.GetMatrix(2)->CreateAlpha(4, ItemKind::IFB);
    CSystemAlpha* far = doc.GetMatrix(2)->GetAlpha(ItemKind::IFB, 4);
    ASSERT_NE(far, nullptr);
    // The text is set for alpha lengths 4, 6 and 8, so the cell reads FAR whichever of them the
    // palette shows.
    for (int size : {4, 6, 8})
        far->SetText("FAR ", size, 0, 0);
    OpenFrame();
    // Trunking support and online mode are both set before the palette is shown, so that it comes
    // up with the matrix combo.
    CurrentAlphaPreferences().EnableTrunkingSupport = true;
    frame->Mode().appMode = kAppModeOnline;
    CKeyAssnGrid* palette = ShowPalette();
    ASSERT_NE(palette, nullptr);
    ASSERT_TRUE(palette->IsMatrixComboShown());
    QComboBox* matrices = palette->MatrixCombo();
    ASSERT_EQ(matrices->count(), 2);
    EXPECT_TRUE(palette->windowTitle().endsWith(" - PP")) << palette->windowTitle().toStdString();

    const int trunk = matrices->findData(3);
    ASSERT_GE(trunk, 0);
    palette->ChooseMatrix(trunk);
    // The combo's data is 3, but the palette reports the zero-based matrix 2, the same number that
    // its assignments carry.
    EXPECT_EQ(palette->MatrixNumber(), 2);
    ASSERT_EQ(palette->CategoryCombo()->count(), 1) << "only the kinds the matrix has items of";
    EXPECT_EQ(palette->CategoryCombo()->itemText(0), "IFB");
    EXPECT_EQ(palette->CategoryKind(), ItemKind::IFB);
    EXPECT_EQ(palette->windowTitle(), matrices->itemText(trunk).trimmed() + " - IFB");
    // Ten IFBs are set for the matrix and one has been given an alpha; that one makes up the list.
    EXPECT_EQ(palette->List().Count(), 1);
    EXPECT_EQ(palette->Cell(0)->Assignment(), (KeyAssn{ItemKind::IFB, 4, 2}));
    EXPECT_EQ(palette->Cell(0)->text().trimmed(), "FAR");
    // The mode goes back to file mode before the fixture takes the frame down.
    frame->Mode().appMode = kAppModeFile;
}

TEST_F(KeyAssnGridGui, AtFirstStartThePaletteHasItsStoredSizeAndItsCategorysTitle)
{
    OpenFrame();
    SetAlpha(ItemKind::Port, 3, "DESK");
    CKeyAssnGrid* palette = ShowPalette();
    ASSERT_NE(palette, nullptr);
    ASSERT_TRUE(palette->isVisible());
    // No placement stored: one column of six cells ("GridXSize", "GridYSize"
    // defaults) under the category combo, the scroll bar at the right.
    EXPECT_EQ(palette->Columns(), 1);
    EXPECT_EQ(palette->Rows(), 6);
    // The height is the font's pixel size plus 12: 9 points at 96 dpi give 12 + 12 = 24.
    EXPECT_EQ(palette->CellHeight(), palette->PointSize() * palette->logicalDpiY() / 72 + 12);
    QComboBox* combo = palette->CategoryCombo();
    EXPECT_EQ(palette->width(), palette->CellWidth() + palette->ScrollBar()->width());
    EXPECT_EQ(palette->height(), 6 * palette->CellHeight() + combo->height());
    // QRect's bottom is the last row inside the rectangle, so a cell that ends flush with the
    // palette has its bottom at height - 1.
    EXPECT_EQ(palette->Cell(5)->geometry().bottom(), palette->height() - 1);
    // The combo spans the palette and shows every category's name whole.
    EXPECT_EQ(combo->width(), palette->width());
    // The combo is at least as wide as its size hint, so no category name is cut off even with a
    // single column of cells.
    EXPECT_GE(combo->width(), combo->sizeHint().width());
    EXPECT_EQ(combo->currentText(), "PP");
    // Without trunking support the title is the listed category's name.
    EXPECT_EQ(palette->windowTitle(), "PP");
    EXPECT_EQ(palette->Cell(0)->text(), "DESK");
    SaveScreenshot(*palette, QStringLiteral("key-assignment-palette-first-start"));
}

TEST_F(KeyAssnGridGui, ThePaletteFollowsTheAlphaDialogAndTheAssignmentGroupView)
{
    OpenFrame();
    SetAlpha(ItemKind::Port, 3, "DESK");
    CKeyAssnGrid* palette = ShowPalette();
    ASSERT_NE(palette, nullptr);
    ASSERT_EQ(palette->Cell(0)->text(), "DESK");

    // Port 1's alpha edited through the frame's alpha command: the cells
    // read the alphas again when the dialog closes.
    CurrentPreferences().alphas.AllowAlphaEditFromAllViews = true;
    bool edited = false;
    // The script is prepared before the command is sent, because the dialog has to be worked while
    // the command is still running.
    ModalScript script;
    script.Then([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgAlphaDescEdit*>(window);
        // A window of another type returns false, which leaves the step waiting; true marks it as
        // done.
        if (!dialog)
            return false;
        CAlphaEdit* field = dialog->FieldEdit(0);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, "ABLE");
        dialog->DoneButton()->click();
        // The flag records that Done closed the dialog. A refused alpha would keep it open and
        // fail the check after the command.
        edited = !dialog->isVisible();
        return true;
    });
    frame->OnCommand(kCmdEditAlpha);
    ASSERT_TRUE(script.Done());
    ASSERT_TRUE(edited);
    // The document is checked before the cell, so a failure tells an edit that was not stored from
    // a palette that did not read it again.
    ASSERT_EQ(doc.FindAlphaObject(ItemKind::Port, 1, 0, 0)->GetText(4, 0), "ABLE");
    EXPECT_EQ(palette->Cell(0)->text(), "ABLE") << "sorted by alpha, the edited port comes first";
    EXPECT_EQ(palette->Cell(0)->Assignment(), (KeyAssn{0, 1, 0}));

    // The assignment group view lists its members at the intercom's alpha
    // size: the palette takes that length beside it.
    CIntercom::Current().alphaSize = 8;
    CurrentAlphaPreferences().PreferredAlphaSize = 8;
    ASSERT_EQ(CIntercom::Current().GetAlphaSize(), 8);
    // The palette still has the keypanel view's length of 4 although the intercom's is now 8, so
    // the later 8 must come from the view switch.
    ASSERT_EQ(palette->AlphaLength(), 4);
    frame->OpenView(kViewKindAssignmentGroups, 0);
    // The switch can be put off to the event loop, so the palette is checked after the frame no
    // longer reports it as pending.
    ASSERT_TRUE(PumpEventsUntil([&] { return !frame->IsViewSwitchDeferred(); }));
    EXPECT_TRUE(palette->isVisible());
    EXPECT_EQ(palette->AlphaLength(), 8);
    EXPECT_EQ(palette->Cell(0)->text().size(), 8);
    frame->OnCommand(kCmdKeypanels);
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(palette->AlphaLength(), KeypanelShared().shownAlphaLength) << "the keypanel view sets its own again";
}

TEST_F(KeyAssnGridGui, DragsShowTheCursorsOfTheirEffect)
{
    // The table: each effect's picture, or the system's cursor (0).
    struct Case {
        // The effect bits and the kind of target go in, and a cursor id comes out.
        uint32_t effect;
        bool keyEdit;
        int cursor;
    };
    using namespace DropEffect;
    // Scrolling changes the copy cursor from 364 to 367 over a key edit but leaves it at 364
    // elsewhere. The link and move pair gives 371 while scrolling in both cases, and a link
    // without copy or move has no picture.
    const Case cases[] = {
        {kCopy, false, 364},          {kMove, false, 363},
        {kLink | kMove, false, 362},  {kLink | kCopy, false, 361},
        {kLink, false, 0},            {0, false, 0},
        {kLink | kMove | kScroll, false, 371}, {kLink | kCopy | kScroll, false, 370},
        {kCopy | kScroll, false, 364}, {kCopy | kScroll, true, 367},
        {kMove | kScroll, true, 365}, {kLink | kMove | kScroll, true, 371},
        {kCopy, true, 364},           {kMove, true, 363},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DropFeedbackCursor(c.effect, c.keyEdit), c.cursor) << c.effect << " key edit " << c.keyEdit;
    // Every picture is our own drawing, and each differs from the others.
    std::vector<QImage> pictures;
    for (int id : {361, 362, 363, 364, 365, 367, 370, 371}) {
        const QPixmap picture = DragCursorPicture(id);
        ASSERT_FALSE(picture.isNull()) << id;
        // Comparing each picture with those gathered before it covers every pair once.
        for (const QImage& other : pictures)
            EXPECT_NE(picture.toImage(), other) << id;
        pictures.push_back(picture.toImage());
    }
    // An id between the known ones gives a null pixmap, not some other picture.
    EXPECT_TRUE(DragCursorPicture(366).isNull());

    // A real drag from a key to another: the cursor of the effect the view
    // offers is the drag's, a Shift insert's too.
    OpenFrame();
    frame->OnCommand(kCmdKeypanels);
    CKeypanelView* view = View();
    ASSERT_NE(view, nullptr);
    struct Seen {
        Qt::KeyboardModifiers modifiers;
        Qt::DropAction action;
        int cursor;
    };
    // These pair the modifier held with the action the drag ends in: Ctrl copies, no modifier
    // moves, and Shift gives the link action, shown with the link and move picture 362.
    const Seen drags[] = {{Qt::ControlModifier, Qt::CopyAction, 364},
                          {Qt::NoModifier, Qt::MoveAction, 363},
                          {Qt::ShiftModifier, Qt::LinkAction, 362}};
    for (const Seen& d : drags) {
        // The source key is filled again in every round, since the drag before may have emptied
        // it; the rows are refreshed so that the edit has something to drag.
        doc.SetKeyAssignment(0, 0, KeyAssn{0, 5, 0}, 1, view->Edit(1, 0)->setupPage, 0, 1);
        view->RefreshKeyRows(false);
        QImage shown;
        KeyDragDriver driver;
        // The driver is created first, so this call takes out the loop it installed. The wrapper
        // below then runs that loop and looks at the drag afterwards.
        const AssnDragLoop deliver = SetAssnDragLoop(nullptr);
        SetAssnDragLoop([&](QDrag& drag, Qt::DropActions actions) {
            const Qt::DropAction result = deliver(drag, actions);
            // The cursor is read after the loop has returned, because the result says which
            // action's cursor to ask for, and while the drag object still exists.
            shown = drag.dragCursor(result).toImage();
            return result;
        });
        EXPECT_EQ(driver.Drag(view->Edit(1, 0), view->Edit(1, 3), d.modifiers), d.action);
        // The driver's own loop goes back in before the round ends: the wrapper refers to locals
        // of this round and must not be called after them.
        SetAssnDragLoop(deliver);
        EXPECT_EQ(shown, DragCursorPicture(d.cursor).toImage()) << d.cursor;
        // The view is fetched again in case the drop has replaced it, so the next round does not
        // rely on an old pointer.
        view = View();
    }
}
