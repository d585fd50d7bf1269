// The selected key of the panel views, through the frame offscreen: a new
// view starts with none, the status bar names it over the view's
// background, a focused key that starts showing another assignment selects
// that one (the keypanel view's keys too), and What's This on the views'
// controls gives the topic their row shares, their own, or none.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWhatsThis>

#include <string>
#include <utility>

#include "../../shell/gui/FrameIds.h"
#include "../../keypanel/gui/KeyAssnMakers.h"
#include "../../keypanel/gui/KeypanelFrameFixture.h"
#include "../../ui/gui/ListViewTestSupport.h"
#include "icom/ItemKind.h"
#include "keypanel/gui/KeyAssnEdit.h"
#include "panels/RWS32.h"
#include "panels/gui/DMT102View.h"
#include "panels/gui/DMTAssnEdit.h"
#include "panels/gui/RWS32View.h"
#include "panels/gui/TwoRowAssnEdit.h"
#include "resources/gui/DlgAlphaDescEdit.h"
#include "shell/ClipboardFormats.h"
#include "shell/gui/AppHelp.h"
#include "ui/Context.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBoxEx.h"

namespace {

const KeyAssn kNoItem{0xFFFF, 0xFFFF, 0xFF};

// A point of the view that no control covers.
QPoint Background(QWidget& view)
{
    for (int y = view.height() - 2; y > 0; y -= 4)
        for (int x = view.width() - 2; x > 0; x -= 4)
            if (!view.childAt(x, y))
                return {x, y};
    ADD_FAILURE() << "no background";
    return {};
}

// A point of the view inside group but on none of the controls over it.
QPoint InsideGroup(QWidget& view, QGroupBox& group)
{
    const QPoint point = group.geometry().topLeft() + QPoint(3, group.height() / 2);
    EXPECT_EQ(view.childAt(point), &group);
    return point;
}

// The group box around set 2 of a two-row view, beside its first key.
QGroupBox* SetTwoGroup(CRWS32View& view)
{
    return qobject_cast<QGroupBox*>(view.childAt(view.TwoRowKeyEdit(false, 0)->geometry().topLeft() - QPoint(2, 2)));
}

} // namespace

class PanelSelectionGui : public KeypanelFrameGui {
protected:
    ~PanelSelectionGui() override
    {
        if (QWhatsThis::inWhatsThisMode())
            QWhatsThis::leaveWhatsThisMode();
    }
    // The view a view command of the frame shows, once the frame settled.
    template <class View>
    View* Show(int command)
    {
        RegisterClipboardFormats();
        if (!frame)
            OpenFrame();
        frame->OnCommand(command);
        EXPECT_TRUE(PumpEventsUntil(
            [&] { return !frame->IsViewSwitchDeferred() && qobject_cast<View*>(frame->ActiveView()) != nullptr; }));
        QApplication::processEvents();
        return qobject_cast<View*>(frame->ActiveView());
    }
    void Focus(QWidget* widget)
    {
        frame->activateWindow();
        widget->setFocus();
        ASSERT_TRUE(PumpEventsUntil([&] { return widget->hasFocus(); }));
    }
    // The mouse moves over point of widget, through the window system.
    void MoveMouse(QWidget* widget, const QPoint& point)
    {
        QTest::mouseMove(frame->windowHandle(), widget->mapTo(frame.get(), point));
        QApplication::processEvents();
    }
    // The item (kind, number) whose alpha the frame's Edit Alpha command opens.
    std::pair<int, int> EditAlphaItem()
    {
        CurrentPreferences().alphas.AllowAlphaEditFromAllViews = true;
        std::pair<int, int> item{-1, -1};
        listtest::WhenModalShown<CDlgAlphaDescEdit>([&](CDlgAlphaDescEdit& dialog) {
            item = {dialog.ItemKind(), dialog.ItemNumber()};
            dialog.reject();
        });
        frame->OnCommand(kCmdEditAlpha);
        return item;
    }
    CRWS32* Rws(int n)
    {
        CItemSpec spec;
        spec.kind = ItemKind::RWS32;
        spec.number = n;
        return dynamic_cast<CRWS32*>(doc.FindItem(spec));
    }
    CContext& Place(int viewKind) { return *frame->Contexts().Of(viewKind); }
};

TEST_F(PanelSelectionGui, AKeySelectedInAnEarlierPanelViewNoLongerSteersTheKeypanelOrEditAlpha)
{
    Rws(1)->SetKeyAssn(0, Assn(ItemKind::Port, 9), 0, 0, 1);
    auto* rws = Show<CRWS32View>(kCmdRws32);
    ASSERT_NE(rws, nullptr);
    Focus(rws->TwoRowKeyEdit(true, 0));
    CKeypanelView* keypanel = Show<CKeypanelView>(kCmdKeypanels);
    ASSERT_NE(keypanel, nullptr);
    ASSERT_EQ(keypanel->ShownPort(), 9) << "the view switch follows the selected port key";

    // The operator types another port into the keypanel view.
    Focus(keypanel->PortEdit());
    keypanel->PortEdit()->selectAll();
    QTest::keyClicks(keypanel->PortEdit(), QStringLiteral("3"));
    QTest::keyClick(keypanel->PortEdit(), Qt::Key_Return);
    ASSERT_TRUE(PumpEventsUntil([&] { return View() && View()->ShownPort() == 3; }));

    // A new RWS-32 view has no key selected: the keypanel stays on port 3,
    // and Edit Alpha edits the shown panel's own alpha.
    rws = Show<CRWS32View>(kCmdRws32);
    ASSERT_NE(rws, nullptr);
    EXPECT_EQ(rws->SelectedKey(), nullptr);
    EXPECT_EQ(Place(CRWS32View::kViewKind).assnSelected, 0);
    EXPECT_EQ(EditAlphaItem(), std::make_pair(int(ItemKind::RWS), 1));
    keypanel = Show<CKeypanelView>(kCmdKeypanels);
    ASSERT_NE(keypanel, nullptr);
    EXPECT_EQ(keypanel->ShownPort(), 3);
}

TEST_F(PanelSelectionGui, OverThePanelViewsBackgroundTheStatusBarNamesTheSelectedKey)
{
    Rws(1)->SetKeyAssn(0, Assn(ItemKind::Port, 5), 0, 0, 1);
    Rws(1)->SetKeyAssn(0, Assn(ItemKind::Port, 7), 1, 0, 1);
    auto* rws = Show<CRWS32View>(kCmdRws32);
    ASSERT_NE(rws, nullptr);
    Focus(rws->TwoRowKeyEdit(true, 0));
    CTwoRowAssnEdit* other = rws->TwoRowKeyEdit(true, 1);
    ASSERT_EQ(other->Assignment(), Assn(ItemKind::Port, 7));
    QGroupBox* setGroup = SetTwoGroup(*rws);
    ASSERT_NE(setGroup, nullptr);
    struct Spot {
        const char* name;
        QPoint point;
    };
    const Spot spots[] = {
        {"background", Background(*rws)},
        {"a set's group box", InsideGroup(*rws, *setGroup)},
    };
    for (const Spot& spot : spots) {
        SCOPED_TRACE(spot.name);
        MoveMouse(other, other->rect().center());
        ASSERT_EQ(frame->LastItemStatus(), Assn(ItemKind::Port, 7)) << "a hovered key names its assignment";
        MoveMouse(rws, spot.point);
        EXPECT_EQ(frame->LastItemStatus(), Assn(ItemKind::Port, 5));
    }

    // Without a selected key the background names no item.
    Focus(rws->PanelNumberCombo());
    MoveMouse(other, other->rect().center());
    MoveMouse(rws, Background(*rws));
    EXPECT_EQ(frame->LastItemStatus(), kNoItem);

    // The DMT-102 view keeps the key that last had the focus selected.
    SetAlpha(ItemKind::IFB, 2, "IF02");
    SetAlpha(ItemKind::IFB, 3, "IF03");
    auto* dmt = Show<CDMT102View>(kCmdDmt102);
    ASSERT_NE(dmt, nullptr);
    Focus(dmt->DMTKeyEdit(1));
    ASSERT_TRUE(dmt->DMTKeyEdit(1)->ApplyAssignment(Assn(ItemKind::IFB, 3)));
    Focus(dmt->DMTKeyEdit(0));
    ASSERT_TRUE(dmt->DMTKeyEdit(0)->ApplyAssignment(Assn(ItemKind::IFB, 2)));
    Focus(dmt->PanelNumberCombo());
    MoveMouse(dmt->DMTKeyEdit(1), dmt->DMTKeyEdit(1)->rect().center());
    ASSERT_EQ(frame->LastItemStatus(), Assn(ItemKind::IFB, 3));
    MoveMouse(dmt, InsideGroup(*dmt, *dmt->PageBox(2)));
    EXPECT_EQ(frame->LastItemStatus(), Assn(ItemKind::IFB, 2));
}

TEST_F(PanelSelectionGui, AFocusedKeyShowingAnotherAssignmentSelectsThatOne)
{
    // A keypanel key whose view shows the next talk level.
    CIntercom::Current().talkLevels = 4;
    doc.SetKeyAssignment(2, 0, Assn(ItemKind::PartyLine, 4), 1, 0, 0, 1);
    doc.SetKeyAssignment(2, 0, Assn(ItemKind::PartyLine, 5), 1, 0, 1, 1);
    CKeypanelView* keypanel = Show<CKeypanelView>(kCmdKeypanels);
    ASSERT_NE(keypanel, nullptr);
    CKeyAssnEdit* talk = keypanel->Edit(1, 2);
    Focus(talk);
    ASSERT_EQ(Place(0).keyB, Assn(ItemKind::PartyLine, 4));
    QTest::keyClick(talk, Qt::Key_2, Qt::ControlModifier);
    ASSERT_EQ(keypanel->ShownTalkLevel(), 1);
    ASSERT_TRUE(talk->hasFocus());
    EXPECT_EQ(talk->Assignment(), Assn(ItemKind::PartyLine, 5));
    EXPECT_EQ(Place(0).keyB, Assn(ItemKind::PartyLine, 5));
    EXPECT_EQ(Place(0).assnSelected, 1);
    EXPECT_EQ(frame->LastItemStatus(), Assn(ItemKind::PartyLine, 5));
    EXPECT_EQ(EditAlphaItem(), std::make_pair(int(ItemKind::PartyLine), 5));

    // An RWS-32 key stepped to the next panel with Ctrl+PgDn.
    Rws(1)->SetKeyAssn(0, Assn(ItemKind::Port, 5), 0, 0, 1);
    Rws(2)->SetKeyAssn(0, Assn(ItemKind::Port, 6), 0, 0, 1);
    auto* rws = Show<CRWS32View>(kCmdRws32);
    ASSERT_NE(rws, nullptr);
    CTwoRowAssnEdit* key = rws->TwoRowKeyEdit(true, 0);
    Focus(key);
    ASSERT_EQ(Place(CRWS32View::kViewKind).keyB, Assn(ItemKind::Port, 5));
    QTest::keyClick(key, Qt::Key_PageDown, Qt::ControlModifier);
    ASSERT_TRUE(PumpEventsUntil([&] { return rws->PanelNumber() == 2; }));
    ASSERT_TRUE(key->hasFocus());
    EXPECT_EQ(key->Assignment(), Assn(ItemKind::Port, 6));
    EXPECT_EQ(Place(CRWS32View::kViewKind).keyB, Assn(ItemKind::Port, 6));
    EXPECT_EQ(frame->LastItemStatus(), Assn(ItemKind::Port, 6));
    EXPECT_EQ(EditAlphaItem(), std::make_pair(int(ItemKind::Port), 6));
}

TEST_F(PanelSelectionGui, WhatsThisOnAPanelViewsControlsGivesTheTopicOfTheirRowOrNone)
{
    // What's This, then a click on the control; the help id asked for, or
    // nothing when the control has no topic.
    auto askedId = [&](QWidget* control, const QPoint& at) -> std::string {
        const size_t before = prompt.asked.size();
        frame->OnCommand(kCmdWhatsThis);
        EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
        QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {}, control->mapTo(frame.get(), at));
        QApplication::processEvents();
        if (QWhatsThis::inWhatsThisMode())
            QWhatsThis::leaveWhatsThisMode();
        if (prompt.asked.size() == before)
            return "none";
        const std::string text = prompt.asked.back().text;
        return text.substr(0, text.find(' ', 9));
    };
    struct Case {
        const char* name;
        QWidget* control;
        QPoint at;
        const char* id;
    };

    auto* rws = Show<CRWS32View>(kCmdRws32);
    ASSERT_NE(rws, nullptr);
    CAppHelp help([this] { return frame->ActiveView(); });
    // The help id box names the id the view asked for; the help itself is not started.
    CurrentPreferences().startup.PopupHelpID = 1;
    CurrentPreferences().startup.LaunchHelp = 0;
    QGroupBox* setGroup = SetTwoGroup(*rws);
    ASSERT_NE(setGroup, nullptr);
    const Case rwsCases[] = {
        {"second R button of set 1", rws->RestrictButton(true, 1), {}, "Help ID: 802507d0"},
        {"second R button of set 2", rws->RestrictButton(false, 1), {}, "Help ID: 802507ef"},
        {"a key of set 1", rws->TwoRowKeyEdit(true, 5), {}, "Help ID: 802507f0"},
        {"a key of set 2", rws->TwoRowKeyEdit(false, 3), {}, "Help ID: 80250800"},
        {"a set's group box", rws, InsideGroup(*rws, *setGroup), "none"},
    };
    for (const Case& c : rwsCases) {
        SCOPED_TRACE(c.name);
        const QPoint at = c.at.isNull() ? c.control->rect().center() : c.at;
        EXPECT_EQ(askedId(c.control, at), c.id);
    }

    auto* dmt = Show<CDMT102View>(kCmdDmt102);
    ASSERT_NE(dmt, nullptr);
    QLabel* column = nullptr;
    for (QLabel* label : dmt->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("5"))
            column = label;
    ASSERT_NE(column, nullptr);
    QGroupBox* panelGroup = nullptr;
    QGroupBox* modeGroup = nullptr;
    for (QGroupBox* group : dmt->findChildren<QGroupBox*>()) {
        if (group->title() == QStringLiteral("DMT-102"))
            panelGroup = group;
        if (group->title() == QStringLiteral("Mode"))
            modeGroup = group;
    }
    ASSERT_NE(panelGroup, nullptr);
    ASSERT_NE(modeGroup, nullptr);
    const Case dmtCases[] = {
        {"a key of page 2", dmt->DMTKeyEdit(20), {}, "Help ID: 80190820"},
        {"a page's group box", dmt, InsideGroup(*dmt, *dmt->PageBox(1)), "none"},
        {"a column label", column, {}, "none"},
        {"the panel group box", dmt, InsideGroup(*dmt, *panelGroup), "Help ID: 80190b8e"},
        {"the mode group box", dmt, InsideGroup(*dmt, *modeGroup), "Help ID: 80190b8f"},
        {"Change Setup...", dmt->ChangeSetupButton(), {}, "Help ID: 8019070e"},
    };
    for (const Case& c : dmtCases) {
        SCOPED_TRACE(c.name);
        const QPoint at = c.at.isNull() ? c.control->rect().center() : c.at;
        EXPECT_EQ(askedId(c.control, at), c.id);
    }
}
