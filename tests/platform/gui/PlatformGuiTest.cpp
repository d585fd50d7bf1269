/*
 * Tests the Qt side of the messaging and prompt classes against real widgets, so a QApplication
 * must exist. A message goes from WidgetMessageTarget to the widget as an event, and Receiver
 * hands that to Dispatch, which calls OnPrivateMessage. The message box tests block inside Ask, so
 * each sets up its answer with WhenModal beforehand.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <thread>

#include "../../shell/gui/ModalHelper.h"
#include "platform/WindowMessages.h"
#include "ui/gui/MessageBoxPrompt.h"
#include "platform/gui/WidgetMessageTarget.h"
#include "ui/gui/MessageBoxEx.h"

namespace {

class Receiver : public QWidget, public PrivateMessageReceiver {
public:
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override
    {
        received.push_back({msg, wParam, lParam});
        // The sum makes the answer depend on both parameters: Send with 40 and 2 must bring back
        // 42.
        return intptr_t(wParam) + lParam;
    }
    bool event(QEvent* e) override
    {
        // Dispatch has to see the event first; what it does not take goes on to QWidget, or the
        // widget would lose its ordinary events.
        if (WidgetMessageTarget::Dispatch(e, *this))
            return true;
        return QWidget::event(e);
    }
    struct Entry { uint32_t msg; uintptr_t w; intptr_t l; };
    std::vector<Entry> received;
};

} // namespace

TEST(WidgetMessageTarget, PostFromAnotherThreadArrivesInOrder)
{
    Receiver receiver;
    WidgetMessageTarget target(&receiver);
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            target.Post(Msg::ReplyWaiting, uintptr_t(i), -i);
    });
    // Joining first means all 100 posts are made before the list is read, so an empty list shows
    // that none was delivered directly from the worker.
    worker.join();
    EXPECT_TRUE(receiver.received.empty()) << "posted messages wait for the event loop";
    QApplication::processEvents();
    ASSERT_EQ(receiver.received.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(receiver.received[size_t(i)].msg, Msg::ReplyWaiting);
        EXPECT_EQ(receiver.received[size_t(i)].w, uintptr_t(i));
    }
}

TEST(WidgetMessageTarget, SendAnswersAtOnceAndSurvivesAGoneTarget)
{
    auto* receiver = new Receiver;
    WidgetMessageTarget target(receiver);
    EXPECT_EQ(target.Send(Msg::Refresh, 40, 2), 42);
    ASSERT_EQ(receiver->received.size(), 1u);
    // This message is still queued when the receiver is deleted, and processing events afterwards
    // must not reach the dead widget.
    target.Post(Msg::Refresh, 1, 1);
    delete receiver;
    QApplication::processEvents();
    // A live Receiver would answer 1 + 1 = 2, so 0 shows that nobody was called.
    EXPECT_EQ(target.Send(Msg::Refresh, 1, 1), 0);
    target.Post(Msg::Refresh, 1, 1);
}

TEST(MessageBoxPrompt, ShowsPlainTextAndMapsTheAnswer)
{
    MessageBoxPrompt prompt;
    QString shownText;
    QString shownCaption;
    Qt::TextFormat format = Qt::AutoText;
    WhenModal([&](QWidget* window) {
        auto* box = qobject_cast<CMessageBoxEx*>(window);
        ASSERT_NE(box, nullptr);
        shownText = box->TextLabel()->text();
        shownCaption = box->windowTitle();
        format = box->TextLabel()->textFormat();
        box->Button(AnswerNo)->click();
    });
    const int answer = prompt.Ask("<b>Port 1</b> changed", "MEROedit", PromptButtons::YesNoCancel,
                                  PromptIcon::Question, 0);
    EXPECT_EQ(answer, AnswerNo);
    // The tags must come through as typed, since the label is set to plain text and does not
    // render them.
    EXPECT_EQ(shownText, QStringLiteral("<b>Port 1</b> changed"));
    EXPECT_EQ(shownCaption, QStringLiteral("MEROedit"));
    EXPECT_EQ(format, Qt::PlainText);
}

TEST(MessageBoxPrompt, EscapeFollowsTheProgramsRules)
{
    MessageBoxPrompt prompt;
    // Yes/No has no Cancel: Escape is ignored and the question stays until answered.
    bool stillOpenAfterEscape = false;
    WhenModal([&](QWidget* window) {
        auto* box = qobject_cast<CMessageBoxEx*>(window);
        ASSERT_NE(box, nullptr);
        QTest::keyClick(box, Qt::Key_Escape);
        // Read before the click, because the click closes the box.
        stillOpenAfterEscape = box->isVisible();
        box->Button(AnswerYes)->click();
    });
    // The default button is index 1, No, so the answer Yes can only come from the click.
    EXPECT_EQ(prompt.Ask("Save?", "MEROedit", PromptButtons::YesNo, PromptIcon::Question, 1), AnswerYes);
    EXPECT_TRUE(stillOpenAfterEscape);

    WhenModal([](QWidget* window) {
        ASSERT_NE(qobject_cast<CMessageBoxEx*>(window), nullptr);
        QTest::keyClick(window, Qt::Key_Escape);
    });
    EXPECT_EQ(prompt.Ask("Save?", "MEROedit", PromptButtons::YesNoCancel, PromptIcon::Question, 0), AnswerCancel);
}
