/*
 * Puts real tool bars in a main window and checks their labels, icons, saved state, customize
 * dialog, context menu and drop-downs. MakeBar loads four drawn pictures and a button list, then
 * fixes that list as the default that Reset returns to. Saving and restoring go through a registry
 * object set up for the test, and commands come back as messages in the frame's log. The enabled
 * query, the menu source and the registry are set for the whole process, so TearDown clears them.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include "../../shell/gui/ModalHelper.h"
#include "ControlTestSupport.h"
#include "Screenshot.h"
#include "platform/Registry.h"
#include "platform/Profile.h"
#include "ui/ControlMessages.h"
#include "ui/ToolBarState.h"
#include "ui/gui/ToolBarEx.h"
#include "ui/gui/ZunDialog.h"

using namespace controltest;

namespace {

// A main window that notes each private message and answers 0, so tests can compare what was sent.
class RecordingMainWindow : public QMainWindow, public PrivateMessageReceiver {
public:
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override
    {
        log.messages.push_back({msg, wParam, lParam});
        return 0;
    }
    MessageLog log;

protected:
    bool event(QEvent* e) override
    {
        // Private messages that travel as events are taken out first; the rest must go on to
        // QMainWindow, which needs them for layout and painting.
        if (WidgetMessageTarget::Dispatch(e, *this))
            return true;
        return QMainWindow::event(e);
    }
};

constexpr int kVersions = 32849;
constexpr int kAlphas = 33011;
constexpr int kFonts = 33015;
constexpr int kGains = 32881;

// Four 16-pixel pictures in the old tool bar colours: black marks on the
// button face, grey shadows, white highlights.
QImage TestStrip()
{
    QImage strip(4 * 16, 16, QImage::Format_RGB32);
    strip.fill(QColor(192, 192, 192));
    QPainter p(&strip);
    for (int i = 0; i < 4; ++i) {
        p.fillRect(i * 16 + 3, 3, 10, 10, QColor(0, 0, 0));
        // The white mark is 3, 4, 5 or 6 pixels wide, so no two pictures are alike.
        p.fillRect(i * 16 + 4, 4, 3 + i, 3, QColor(255, 255, 255));
        p.fillRect(i * 16 + 2, 13, 12, 1, QColor(128, 128, 128));
    }
    return strip;
}

// Id 0 marks a separator. In a text with a line break, the first part is the long prompt and the
// part after it the short name shown as the label.
const std::vector<CToolBarEx::ButtonDef> kButtons = {
    {kVersions, QStringLiteral("Show the versions\nVersions")},
    {0, {}},
    {kAlphas, QStringLiteral("Alphas")},
    {kFonts, QStringLiteral("Change the font size\nFonts")},
    {0, {}},
    {kGains, QStringLiteral("Gains")},
};

class ToolBars : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetProfileRegistry(&registry);
        bar = MakeBar(32949, QStringLiteral("Standard"), -1, ToolBarIcons::Small);
    }
    void TearDown() override
    {
        // These hooks are static and outlive the fixture; left in place they would act in the next
        // test, and the registry pointer would dangle once the member is gone.
        CToolBarEx::SetCommandEnabledQuery(nullptr);
        CToolBarEx::SetDropDownMenuSource(nullptr);
        SetProfileRegistry(nullptr);
    }
    // The window owns the bar. The buttons are loaded before UpdateDefaultButtons, so the default
    // is the full kButtons list; Reset later returns to it and to the icon and text options given
    // here.
    CToolBarEx* MakeBar(int id, const QString& title, int text, int icons)
    {
        auto* b = new CToolBarEx(text, icons, &frame);
        SetControlId(b, id);
        b->setWindowTitle(title);
        frame.addToolBar(b);
        b->LoadToolBar(TestStrip(), kButtons);
        b->InitButtonInfo();
        b->UpdateDefaultButtons();
        return b;
    }
    // A command without a tool button gives the follow style, a value no test expects, so the
    // comparison fails instead of a null pointer being used.
    Qt::ToolButtonStyle StyleOf(CToolBarEx* b, int command)
    {
        auto* button = qobject_cast<QToolButton*>(b->widgetForAction(b->ActionOf(command)));
        return button ? button->toolButtonStyle() : Qt::ToolButtonFollowStyle;
    }

    Registry registry;
    RecordingMainWindow frame;
    CToolBarEx* bar = nullptr;
};

TEST_F(ToolBars, TextAndIconOptions)
{
    // Created with text option -1: no text labels.
    EXPECT_EQ(bar->TextOption(), -1);
    EXPECT_EQ(StyleOf(bar, kVersions), Qt::ToolButtonIconOnly);
    EXPECT_EQ(bar->ActionOf(kVersions)->text(), QStringLiteral("Versions")) << "the prompt's short name";
    EXPECT_EQ(bar->iconSize(), QSize(16, 16));

    // "Selective Text on Right": every button has text here.
    bar->SetTextOptions(ToolBarText::SelectiveRight);
    for (const int id : {kVersions, kAlphas, kFonts, kGains})
        EXPECT_EQ(StyleOf(bar, id), Qt::ToolButtonTextBesideIcon);
    bar->SetTextOptions(ToolBarText::Labels);
    EXPECT_EQ(StyleOf(bar, kGains), Qt::ToolButtonTextUnderIcon);
    // 7 matches none of the label styles, and the bar falls back to icons without text.
    bar->SetTextOptions(7);
    EXPECT_EQ(StyleOf(bar, kGains), Qt::ToolButtonIconOnly);

    // Large icons, recoloured to the system colours.
    bar->SetIconOptions(ToolBarIcons::Large);
    EXPECT_EQ(bar->iconSize(), QSize(32, 32));
    const QImage icon = bar->ActionOf(kAlphas)->icon().pixmap(32, 32).toImage();
    ASSERT_EQ(icon.size(), QSize(32, 32));
    // The large picture is the small one doubled, so (1, 1) comes from source pixel (0, 0), the
    // grey face, and (16, 22) from (8, 11), inside the black square that spans 3 to 12.
    EXPECT_EQ(QColor(icon.pixel(1, 1)), bar->palette().color(QPalette::Button));
    EXPECT_EQ(QColor(icon.pixel(16, 22)), bar->palette().color(QPalette::ButtonText));

    bar->SetFlat(0);
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(bar->ActionOf(kAlphas)));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->autoRaise());
    bar->SetFlat(1);
    EXPECT_TRUE(button->autoRaise());
}

TEST_F(ToolBars, StateRoundTripThroughTheSettings)
{
    EXPECT_EQ(bar->RegistryKey(), "Software\\Varnu\\QorvixV3\\Intercoms\\Default\\Users\\Default\\Toolbars");
    EXPECT_EQ(bar->ValueName(), ToolBarValueName(bar->CreationNumber()));

    bar->SetIconOptions(ToolBarIcons::Large);
    bar->SetTextOptions(ToolBarText::Labels);
    bar->RemoveButton(kAlphas);
    bar->SaveState();
    const auto stored = registry.GetBinary(bar->RegistryKey(), bar->ValueName());
    ASSERT_TRUE(stored.has_value());
    ToolBarSavedState state;
    ASSERT_TRUE(DecodeToolBarState(*stored, state));
    // 1 is stored for large icons and 0 for text labels. Separators stay in the list as 0, so only
    // the removed command is gone.
    EXPECT_EQ(state, (ToolBarSavedState{1, 0, {kVersions, 0, kFonts, 0, kGains}}));

    bar->Reset();
    // Reset leaves the stored value alone, which is why RestoreState can still bring back the
    // large icons and the shorter list.
    EXPECT_EQ(bar->IconOption(), ToolBarIcons::Small);
    EXPECT_EQ(bar->CurrentButtons(), (std::vector<int>{kVersions, 0, kAlphas, kFonts, 0, kGains}));
    bar->RestoreState();
    EXPECT_EQ(bar->CurrentButtons(), (std::vector<int>{kVersions, 0, kFonts, 0, kGains}));
    EXPECT_EQ(bar->IconOption(), ToolBarIcons::Large);
    EXPECT_EQ(bar->iconSize(), QSize(32, 32));
    EXPECT_EQ(StyleOf(bar, kGains), Qt::ToolButtonTextUnderIcon);

    // A value written elsewhere: 1 and 0 give large icons with text labels;
    // unknown commands are skipped.
    CToolBarEx* other = MakeBar(32950, QStringLiteral("Standard 2"), 2, ToolBarIcons::Small);
    // 4242 is not among the loaded buttons, so two of the three stored entries are left, in the
    // stored order: gains, then versions.
    registry.SetBinary(other->RegistryKey(), other->ValueName(),
                       EncodeToolBarState(ToolBarSavedState{1, 0, {kGains, 4242, kVersions}}));
    other->RestoreState();
    EXPECT_EQ(other->IconOption(), ToolBarIcons::Large);
    EXPECT_EQ(other->TextOption(), ToolBarText::Labels);
    EXPECT_EQ(other->CurrentButtons(), (std::vector<int>{kGains, kVersions}));

    // A damaged value changes nothing.
    registry.SetBinary(other->RegistryKey(), other->ValueName(), std::vector<uint8_t>{1, 0, 0});
    // The three bytes do not decode, and the bar must then keep its buttons and options rather
    // than fall back to the defaults.
    other->RestoreState();
    EXPECT_EQ(other->CurrentButtons(), (std::vector<int>{kGains, kVersions}));
    EXPECT_EQ(other->IconOption(), ToolBarIcons::Large);
}

TEST_F(ToolBars, CustomizeDialogAddsRemovesAndResets)
{
    // Buttons already on the bar are not offered, so one is taken off to give the dialog something
    // to add.
    bar->RemoveButton(kFonts);
    bool ran = false;
    // Customize does not return until the dialog ends, so the checks are handed over beforehand to
    // run while it is open. The ran flag proves that they did, since an ASSERT inside only leaves
    // the lambda.
    WhenModal([&](QWidget* window) {
        CCustomizeDialog* dialog = CCustomizeDialog::Active();
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog, window);
        ran = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Customize Toolbar - Standard"));
        QListWidget* available = dialog->AvailableList();
        QListWidget* current = dialog->CurrentList();
        ASSERT_EQ(available->count(), 2); // the separator and "Fonts"
        EXPECT_EQ(available->item(1)->text(), QStringLiteral("Fonts"));

        // Add "Fonts" above the first button.
        current->setCurrentRow(0);
        available->setCurrentRow(1);
        dialog->AddSelected();
        EXPECT_EQ(bar->CurrentButtons(), (std::vector<int>{kFonts, kVersions, 0, kAlphas, 0, kGains}));
        EXPECT_EQ(available->count(), 1);

        // Remove the separator after "Versions" and move "Gains" up.
        current->setCurrentRow(2);
        // Row 2 is the first separator. With it gone the list is fonts, versions, alphas,
        // separator, gains, so gains is at row 4 and moving by -1 swaps it with the separator.
        dialog->RemoveSelected();
        current->setCurrentRow(4);
        dialog->MoveSelected(-1);
        EXPECT_EQ(bar->CurrentButtons(), (std::vector<int>{kFonts, kVersions, kAlphas, kGains, 0}));

        // The options of the bar, from the two lists.
        dialog->IconOptions()->setCurrentIndex(1);
        // setCurrentIndex does not raise activated, which Qt keeps for choices by the user, so the
        // signal is sent by hand.
        emit dialog->IconOptions()->activated(1);
        dialog->TextOptions()->setCurrentIndex(1);
        emit dialog->TextOptions()->activated(1);
        EXPECT_EQ(bar->IconOption(), ToolBarIcons::Large);
        EXPECT_EQ(bar->TextOption(), ToolBarText::SelectiveRight);

        // Reset: the default buttons and options, shown in the dialog too.
        dialog->ResetBar();
        EXPECT_EQ(bar->CurrentButtons(), (std::vector<int>{kVersions, 0, kAlphas, kFonts, 0, kGains}));
        EXPECT_EQ(bar->IconOption(), ToolBarIcons::Small);
        EXPECT_EQ(bar->TextOption(), -1);
        EXPECT_EQ(dialog->IconOptions()->currentIndex(), 0);
        // The bar's text option of -1 is shown as the None entry of the list.
        EXPECT_EQ(dialog->TextOptions()->currentIndex(), ToolBarText::None);
        EXPECT_EQ(current->count(), 6);
        SaveScreenshot(*dialog, QStringLiteral("toolbar_customize"));
        dialog->accept();
    });
    bar->Customize();
    EXPECT_TRUE(ran);
    EXPECT_EQ(CCustomizeDialog::Active(), nullptr);
    // Saved when the dialog ended.
    EXPECT_TRUE(registry.GetBinary(bar->RegistryKey(), bar->ValueName()).has_value());

    // A bar without a window text leaves the dialog's title alone.
    bar->setWindowTitle(QString());
    CCustomizeDialog plain(*bar);
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("Customize Toolbar"));
}

TEST_F(ToolBars, ContextMenuListsTheFramesBars)
{
    CToolBarEx* second = MakeBar(32950, QStringLiteral("Standard 2"), 0, ToolBarIcons::Small);
    // A Qt widget is visible only when its window is shown, so the frame comes up first; hiding
    // the second bar then gives one ticked and one unticked item.
    frame.show();
    second->hide();
    // 32950 is the second bar's own id, so its entry is greyed. 33020 greys Customize for the
    // first bar; the second bar's Customize does not depend on it and stays enabled.
    CToolBarEx::SetCommandEnabledQuery([](int id) { return id != 33020 && id != 32950; });

    std::unique_ptr<QMenu> menu(bar->BuildContextMenu(&frame));
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Standard"));
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_TRUE(items[0]->isEnabled());
    EXPECT_EQ(items[1]->text(), QStringLiteral("Standard 2"));
    EXPECT_FALSE(items[1]->isChecked());
    EXPECT_FALSE(items[1]->isEnabled());
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[3]->text(), QStringLiteral("&Customize..."));
    EXPECT_FALSE(items[3]->isEnabled()) << "the user may not customize this bar";

    std::unique_ptr<QMenu> secondMenu(second->BuildContextMenu(&frame));
    EXPECT_TRUE(secondMenu->actions().last()->isEnabled());

    // Choosing a bar asks the frame to show or hide it.
    bar->OnContextCommand(32950);
    Pump();
    ASSERT_EQ(frame.log.messages.size(), 1u);
    EXPECT_EQ(frame.log.messages[0], (Received{CtlMsg::Command, 32950u, 0}));
}

TEST_F(ToolBars, ButtonsAndDropDownsPostTheirCommands)
{
    // The menu id goes into the item's data, so menu 32 gives an item with command 40032.
    CToolBarEx::SetDropDownMenuSource([](int menuId, QMenu& menu) {
        QAction* item = menu.addAction(QStringLiteral("Menu %1 item").arg(menuId));
        item->setData(40000 + menuId);
    });
    // With false the whole button opens the menu; with true the button keeps its own command and
    // only the arrow opens it.
    bar->AddDropDownButton(kFonts, 32, false);
    bar->AddDropDownButton(kGains, 33, true);
    auto* fonts = qobject_cast<QToolButton*>(bar->widgetForAction(bar->ActionOf(kFonts)));
    auto* gains = qobject_cast<QToolButton*>(bar->widgetForAction(bar->ActionOf(kGains)));
    ASSERT_NE(fonts, nullptr);
    ASSERT_NE(gains, nullptr);
    EXPECT_EQ(fonts->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(gains->popupMode(), QToolButton::MenuButtonPopup);
    ASSERT_NE(fonts->menu(), nullptr);
    // The menu is filled when it is about to show, so the signal is sent by hand and no popup has
    // to open.
    emit fonts->menu()->aboutToShow();
    ASSERT_EQ(fonts->menu()->actions().size(), 1);
    fonts->menu()->actions()[0]->trigger();

    bar->ActionOf(kVersions)->trigger();
    Pump();
    ASSERT_EQ(frame.log.messages.size(), 2u);
    EXPECT_EQ(frame.log.messages[0], (Received{CtlMsg::Command, 40032u, 0}));
    EXPECT_EQ(frame.log.messages[1], (Received{CtlMsg::Command, uintptr_t(kVersions), 0}));

    // The drop-downs survive a change of the bar's buttons.
    bar->Reset();
    // The widgets are fetched anew, because a rebuilt bar may have replaced the old buttons.
    fonts = qobject_cast<QToolButton*>(bar->widgetForAction(bar->ActionOf(kFonts)));
    ASSERT_NE(fonts, nullptr);
    EXPECT_EQ(fonts->popupMode(), QToolButton::InstantPopup);

    bar->SetTextOptions(ToolBarText::Labels);
    frame.resize(500, 120);
    frame.show();
    // Labels show under every picture.
    auto* versions = qobject_cast<QToolButton*>(bar->widgetForAction(bar->ActionOf(kVersions)));
    ASSERT_NE(versions, nullptr);
    EXPECT_EQ(versions->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_FALSE(versions->text().isEmpty());
    SaveScreenshot(frame, QStringLiteral("toolbar_labels"));
}

} // namespace
