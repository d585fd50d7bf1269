// The frame's edit keys typed in a key of the RWS-32, MFL-32 and DMT-102
// views, in the real frame, offscreen and active: Ctrl+C copies the panel,
// Ctrl+V commits a half-typed entry and pastes, Ctrl+Z and Ctrl+Shift+Z
// undo and redo, and none of them edits the key's text by itself.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

#include <functional>

#include "../../shell/gui/FrameIds.h"
#include "../../keypanel/gui/KeyAssnMakers.h"
#include "../../keypanel/gui/KeypanelFrameFixture.h"
#include "icom/ItemKind.h"
#include "icom/ItemSpec.h"
#include "panels/AssignmentPanel.h"
#include "panels/DMT102.h"
#include "panels/gui/DMT102View.h"
#include "panels/gui/DMTAssnEdit.h"
#include "panels/gui/MFL32View.h"
#include "panels/gui/RWS32View.h"
#include "panels/gui/TwoRowAssnEdit.h"
#include "panels/gui/TwoRowPanelView.h"
#include "shell/ClipboardFormats.h"
#include "ui/gui/ZunComboBox.h"
#include "ui/gui/ZunComboBoxEx.h"

class PanelKeyFrameKeys : public KeypanelFrameGui {
protected:
    ~PanelKeyFrameKeys() override
    {
        // The views' modes live for the run: a fresh program's.
        CRWS32View::s_byPanel = true;
        CMFL32View::s_byPanel = true;
    }
    // The family's view through its command, in an active frame.
    CPanelFamilyView* Open(int command)
    {
        RegisterClipboardFormats(); // as start-up does
        frame.reset();
        OpenFrame();
        frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        frame->OnCommand(command);
        EXPECT_TRUE(PumpEventsUntil([&] { return qobject_cast<CPanelFamilyView*>(frame->ActiveView()) != nullptr; }));
        return qobject_cast<CPanelFamilyView*>(frame->ActiveView());
    }
    static bool Focus(QWidget* widget)
    {
        widget->setFocus();
        return PumpEventsUntil([&] { return QApplication::focusWidget() == widget; });
    }
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, modifiers);
        QApplication::processEvents();
    }
    // A DMT-102 panel shows the mode it was last shown in: its port mode here.
    static void ShowPorts(QWidget* view)
    {
        if (auto* dmt = qobject_cast<CDMT102View*>(view)) {
            dmt->ModeCombo()->setCurrentIndex(0);
            emit dmt->ModeCombo()->activated(0);
        }
    }
    // Key `key` of the shown panel's first set (the DMT-102's first page).
    static CPanelAssnEdit* KeyEdit(QWidget* view, int key)
    {
        if (auto* dmt = qobject_cast<CDMT102View*>(view))
            return dmt->DMTKeyEdit(key);
        return qobject_cast<CTwoRowPanelView*>(view)->TwoRowKeyEdit(true, key);
    }
    // What panel `panel` holds on that key, as the document has it.
    KeyAssn Stored(QWidget* view, int panel, int key) const
    {
        CItemSpec spec;
        spec.number = panel;
        if (qobject_cast<CDMT102View*>(view)) {
            spec.kind = ItemKind::DMT102;
            const auto* dmt = dynamic_cast<const CDMT102*>(doc.FindItem(spec));
            const uint32_t value = dmt ? dmt->Page(0, 0)->keys[size_t(key)] : CDMT102::kNoKey;
            return value == CDMT102::kNoKey ? KeyAssn::Empty() : Port(int(value));
        }
        auto* twoRow = qobject_cast<CTwoRowPanelView*>(view);
        spec.kind = qobject_cast<CRWS32View*>(view) ? ItemKind::RWS32 : ItemKind::MFL32;
        KeyAssn out = KeyAssn::Empty();
        if (const auto* object = dynamic_cast<const CAssignmentPanel*>(doc.FindItem(spec)))
            object->GetKeyAssn(out, twoRow->TwoRowKeyEdit(true, key)->page, key, 1);
        return out;
    }
};

TEST_F(PanelKeyFrameKeys, TheFramesKeysInAPanelKeyRunTheFramesCommands)
{
    SetAlpha(ItemKind::Port, 5, "DESK");
    SetAlpha(ItemKind::Port, 9, "AB"); // two characters: a half-typed entry that resolves
    struct Family {
        const char* name;
        int command;
    };
    const Family families[] = {{"RWS-32", kCmdRws32}, {"MFL-32", kCmdMfl32}, {"DMT-102", kCmdDmt102}};
    for (const Family& family : families) {
        SCOPED_TRACE(family.name);
        CPanelFamilyView* view = Open(family.command);
        ASSERT_NE(view, nullptr);
        ShowPorts(view);
        const QString empty = KeyEdit(view, 1)->text();
        ASSERT_TRUE(Focus(KeyEdit(view, 0)));
        QTest::keyClicks(KeyEdit(view, 0), "DESK");
        ASSERT_EQ(Stored(view, 1, 0), Port(5));

        // Ctrl+C copies the panel; Ctrl+X, which the frame has no use for
        // here, cuts nothing, not even the key's text.
        QGuiApplication::clipboard()->clear();
        Press(Qt::Key_C, Qt::ControlModifier);
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        EXPECT_TRUE(copied && !copied->formats().isEmpty());
        ASSERT_FALSE(frame->IsCommandAvailable(kCmdCut));
        Press(Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(KeyEdit(view, 0)->text(), "DESK");
        EXPECT_FALSE(KeyEdit(view, 0)->IsTypingPending());

        // Panel 2: a half-typed entry is committed, then panel 1 pasted over it.
        view->PanelNumberCombo()->SetCurSel(1);
        emit view->PanelNumberCombo()->selEndOk(0);
        ShowPorts(view);
        ASSERT_EQ(Stored(view, 2, 0), KeyAssn::Empty());
        ASSERT_TRUE(Focus(KeyEdit(view, 1)));
        QTest::keyClicks(KeyEdit(view, 1), "AB");
        ASSERT_TRUE(KeyEdit(view, 1)->IsTypingPending());
        ASSERT_TRUE(frame->IsCommandAvailable(kCmdPaste));
        const int undoBefore = frame->UndoCount();
        Press(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(frame->UndoCount(), undoBefore + 2) << "the typed entry, then the paste";
        EXPECT_EQ(Stored(view, 2, 0), Port(5));
        EXPECT_EQ(Stored(view, 2, 1), KeyAssn::Empty());
        EXPECT_EQ(KeyEdit(view, 0)->text(), "DESK");
        EXPECT_EQ(KeyEdit(view, 1)->text(), empty);

        // Ctrl+Z leaves the committed entry; Ctrl+Shift+Z pastes again.
        ASSERT_TRUE(Focus(KeyEdit(view, 1)));
        Press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Stored(view, 2, 1), Port(9));
        EXPECT_EQ(Stored(view, 2, 0), KeyAssn::Empty());
        EXPECT_EQ(KeyEdit(view, 1)->text().trimmed(), "AB");
        Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(Stored(view, 2, 0), Port(5));
        EXPECT_EQ(KeyEdit(view, 0)->text(), "DESK");
    }
}
