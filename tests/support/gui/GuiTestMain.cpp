// Test entry for widget tests: one QApplication for the whole executable,
// a check after every test that it left no watch armed and no key or mouse
// button held, the dialogs' remembered places forgotten after every test,
// and the watchdog that names the running test when a run is stopped.

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "ArmedWatches.h"
#include "TestWatchdog.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunPrintDialog.h"
#include "ui/gui/ZunPropertySheet.h"

namespace {

// A hidden window that takes the releases of held input without acting.
class ReleaseSink : public QWidget {
protected:
    void keyReleaseEvent(QKeyEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
};

// The program reads the keyboard modifiers and mouse buttons of the last
// input event. A key click with modifiers ends on the release of a modifier
// key whose event still carries that modifier, and a press whose window
// closed at once never gets its release: the next test would find Shift or
// Ctrl held (a list click then toggles or extends the selection) or a button
// down. In a real session the operator's next event carries the true state;
// this is that event.
void ReleaseHeldInput(QWidget& sink)
{
    if (QGuiApplication::keyboardModifiers() != Qt::NoModifier)
        QTest::keyRelease(&sink, Qt::Key_Shift);
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::BackButton, Qt::ForwardButton})
        if (QGuiApplication::mouseButtons() & button)
            QTest::mouseRelease(&sink, button);
}

// The program remembers where each dialog was last shown, and at what
// size, for the rest of its run. A test that moved or sized a dialog would
// otherwise open it there in every later test of the executable, which then
// passes or fails by the order the tests ran in.
void ForgetDialogPlaces()
{
    CZunDialog::ForgetAllPositions();
    CZunDialog::SetRememberPositions(true);
    CZunPropertySheet::ForgetAllPositions();
    CZunPropertySheet::SetRememberPositions(true);
    CZunPrintDialog::ForgetAllPositions();
    CZunPrintDialog::SetRememberPositions(true);
}

// End events reach the listeners last-added first, so the failure is
// counted before the result line is printed.
class TestEndChecks : public ::testing::EmptyTestEventListener {
public:
    explicit TestEndChecks(QWidget& sink) : m_sink(sink) {}

private:
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        for (const std::source_location& where : EndArmedWatches())
            ADD_FAILURE_AT(where.file_name(), int(where.line()))
                << "a watch armed here had not acted when the test ended";
        ReleaseHeldInput(m_sink);
        ForgetDialogPlaces();
    }

    QWidget& m_sink;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ReleaseSink sink;
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestEndChecks(sink));
    const TestWatchdog watchdog(*::testing::UnitTest::GetInstance());
    return RUN_ALL_TESTS();
}
