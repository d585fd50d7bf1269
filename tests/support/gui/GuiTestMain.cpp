// Test entry for widget tests: one QApplication for the whole executable,
// and a check after every test that it left no watch armed.

#include <QApplication>

#include <gtest/gtest.h>

#include "ArmedWatches.h"

namespace {

// End events reach the listeners last-added first, so the failure is
// counted before the result line is printed.
class ArmedWatchCheck : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        for (const std::source_location& where : EndArmedWatches())
            ADD_FAILURE_AT(where.file_name(), int(where.line()))
                << "a watch for a window armed here was still armed when the test ended";
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ArmedWatchCheck);
    return RUN_ALL_TESTS();
}
