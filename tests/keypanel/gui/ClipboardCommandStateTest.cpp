// Whether Paste is possible follows what the clipboard holds, in the real
// frame, offscreen and active, without the updates that follow every key
// asking the clipboard's owner anything: the test stands in for another
// program that puts data on the clipboard.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

#include "../../shell/gui/FrameIds.h"
#include "KeyAssnMakers.h"
#include "KeypanelClipboardMime.h"
#include "KeypanelFrameFixture.h"
#include "keypanel/gui/KeyAssnEdit.h"
#include "model/Keypanel.h"
#include "resources/gui/PartyLineView.h"
#include "shell/ToolBarLayout.h"
#include "ui/gui/ToolBarEx.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

// Data of another program on the clipboard, counting every question put to
// it. An owner that is silent gives no formats to the first question, as
// an X11 owner that does not answer in time, and answers the later ones.
class CountingMimeData : public QMimeData {
public:
    CountingMimeData(std::shared_ptr<int> questions, bool silentAtFirst)
        : m_questions(std::move(questions)), m_silent(silentAtFirst)
    {
    }
    QStringList formats() const override
    {
        ++*m_questions;
        if (m_silent) {
            m_silent = false;
            return {};
        }
        return QMimeData::formats();
    }
    bool hasFormat(const QString& type) const override
    {
        ++*m_questions;
        return QMimeData::formats().contains(type);
    }

protected:
    QVariant retrieveData(const QString& type, QMetaType metaType) const override
    {
        ++*m_questions;
        return QMimeData::retrieveData(type, metaType);
    }

private:
    std::shared_ptr<int> m_questions;
    mutable bool m_silent;
};

QString PartyLineMime() { return ClipboardFormatMimeType(RegisterClipboardFormats().IdOf("Intercom Party Line")); }

} // namespace

class ClipboardCommandState : public KeypanelFrameGui {
protected:
    ~ClipboardCommandState() override { QGuiApplication::clipboard()->clear(); }
    QToolButton* PasteButton() const
    {
        CToolBarEx* bar = frame->ToolBar(kBarStandard);
        return bar ? qobject_cast<QToolButton*>(bar->widgetForAction(bar->ActionOf(kCmdPaste))) : nullptr;
    }
    // Whether the tool bar's Paste comes to show the state as the events run,
    // no menu opened.
    bool PasteShows(bool enabled) const
    {
        QToolButton* button = PasteButton();
        return button && PumpEventsUntil([&] { return button->isEnabled() == enabled; }) &&
               frame->IsCommandAvailable(kCmdPaste) == enabled;
    }
    // Types the line key by key, the events run after each key as they do
    // while the operator types.
    static void TypeLine(QWidget* target, const QString& line)
    {
        for (const QChar c : line) {
            QTest::keyClick(target, c.toLatin1());
            for (int i = 0; i < 3; ++i)
                QApplication::processEvents();
        }
    }
};

TEST_F(ClipboardCommandState, TypingAsksTheClipboardNothing)
{
    CKeypanelView* keypanel = OpenActive();
    ASSERT_NE(keypanel, nullptr);
    auto questions = std::make_shared<int>(0);
    auto* data = new CountingMimeData(questions, false);
    data->setData(KeypanelMimeOf(0), QByteArray(16, '\0'));
    data->setData(PartyLineMime(), QByteArray(16, '\0'));
    QGuiApplication::clipboard()->setMimeData(data);

    struct Place {
        const char* name;
        std::function<QWidget*()> open;
        QString line;
    };
    const Place places[] = {
        {"a key of the keypanel view",
         [&]() -> QWidget* {
             frame->OnCommand(kCmdKeypanels);
             CKeypanelView* view = View();
             return view ? view->Edit(1, 3) : nullptr;
         },
         QStringLiteral("PL05")},
        {"the party line list",
         [&]() -> QWidget* {
             frame->OnCommand(kCmdPartyLines);
             EXPECT_TRUE(PumpEventsUntil([&] { return !frame->IsViewSwitchDeferred(); }));
             auto* view = qobject_cast<CPartyLineView*>(frame->ActiveView());
             if (!view)
                 return nullptr;
             view->TheList()->SelectOnly(0);
             return view->TheList();
         },
         QStringLiteral("pl 12 party")},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        QWidget* target = place.open();
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(Focus(target));
        ASSERT_TRUE(PasteShows(true)) << "the block on the clipboard can be pasted here";
        const int asked = *questions;
        TypeLine(target, place.line);
        EXPECT_TRUE(PasteShows(true));
        EXPECT_EQ(*questions, asked) << "an update asked the clipboard";
    }
}

TEST_F(ClipboardCommandState, PasteFollowsWhatTheClipboardHolds)
{
    CKeypanelView* view = OpenActive();
    ASSERT_NE(view, nullptr);
    const int page = view->Edit(1, 0)->setupPage;
    doc.SetKeyAssignment(0, 0, Port(20), 1, page, 0, 1);
    view->RefreshKeyRows(false);
    ASSERT_TRUE(Focus(view->Edit(1, 0)));
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(PasteShows(false)) << "nothing on the clipboard";

    // The program's own Copy.
    QTest::keyClick(view->Edit(1, 0), Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(PasteShows(true)) << "the program's copy of port 1";
    const QByteArray block = QGuiApplication::clipboard()->mimeData()->data(KeypanelMimeOf(0));
    ASSERT_FALSE(block.isEmpty());

    auto questions = std::make_shared<int>(0);
    // Another program's copy of the block, its owner silent at first or not.
    const auto putBlock = [&](bool silentAtFirst) {
        auto* data = new CountingMimeData(questions, silentAtFirst);
        data->setData(KeypanelMimeOf(0), block);
        QGuiApplication::clipboard()->setMimeData(data);
    };
    struct Case {
        const char* name;
        std::function<void()> put;
        bool pasteable;
    };
    const Case cases[] = {
        {"plain text", [] { QGuiApplication::clipboard()->setText(QStringLiteral("N002")); }, false},
        {"another program's key block", [&] { putBlock(false); }, true},
        {"a key block whose owner gave no answer", [&] { putBlock(true); }, false},
        {"nothing", [] { QGuiApplication::clipboard()->clear(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.put();
        EXPECT_TRUE(PasteShows(c.pasteable));
        // The next key changes nothing of it, until the clipboard changes.
        TypeLine(view->Edit(1, 5), QStringLiteral("PL"));
        EXPECT_TRUE(PasteShows(c.pasteable));
        QTest::keyClick(view->Edit(1, 5), Qt::Key_Escape);
    }

    // Another program's block is pasted as the program's own is: Paste
    // reads it from the clipboard.
    putBlock(false);
    view->SelectPort(6);
    view = View();
    ASSERT_TRUE(Focus(view->Edit(1, 3)));
    ASSERT_TRUE(PasteShows(true));
    QTest::keyClick(view->Edit(1, 3), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(doc.GetPortKeyAssn(6, 1, page, 0, 0), Port(20));
}
