/*
 * Checks what the New, Open and Merge commands ask before they go on, which titles the pickers
 * carry and how a failed file access is reported. The question, title and error tests walk a table
 * whose rows hold the inputs and the exact text expected, with a scoped trace naming the failing
 * row. Mode and flags go in as plain arguments, so no frame or document is built here. Effects
 * that are not return values are caught by a recording prompt and a recording sink.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "ScriptedPrompt.h"
#include "model/MEROeditDoc.h"
#include "shell/FileCommands.h"

TEST(FileCommands, QuestionsByModeAndPendingChanges)
{
    // Shared by the rows that expect this text: New in FILE mode, New while launching and Open in
    // FILE mode, all with changes pending.
    const char* unsaved = "There are changes that have not been saved to file; they will be lost if you continue.";
    struct Case {
        const char* name;
        FileCommand command;
        int mode;
        bool pending;
        const char* question; // null: nothing asked
    };
    // The texts are compared character by character, so the uneven spacing inside them is part of
    // the expectation and must change together with the product strings. Pending changes alone do
    // not decide: Open while going online asks nothing even with changes pending, and Merge in
    // ONLINE mode asks only when there are some.
    const Case cases[] = {
        {"new, FILE, nothing pending", FileCommand::New, kAppModeFile, false, nullptr},
        {"new, FILE, pending", FileCommand::New, kAppModeFile, true, unsaved},
        {"new, ONLINE", FileCommand::New, kAppModeOnline, false,
         "You are about  to exit ONLINE mode and edit a default intercom setup."},
        {"new, ONLINE, pending", FileCommand::New, kAppModeOnline, true,
         "You are about to exit ONLINE mode and edit a default intercom setup.  There are changes that have not "
         "been sent to the intercom; they will be lost if you continue."},
        {"new, launching, pending", FileCommand::New, kAppModeLaunching, true, unsaved},
        {"open, FILE", FileCommand::Open, kAppModeFile, false, nullptr},
        {"open, FILE, pending", FileCommand::Open, kAppModeFile, true, unsaved},
        {"open, going online, pending", FileCommand::Open, kAppModeGoingOnline, true, nullptr},
        {"open, ONLINE", FileCommand::Open, kAppModeOnline, false, "You are about to exit ONLINE mode and open a file."},
        {"open, ONLINE, pending", FileCommand::Open, kAppModeOnline, true,
         "You are about to exit ONLINE mode and open a file.  There are changes that have not been sent to the "
         "intercom;  they will be lost if you continue."},
        {"merge, FILE", FileCommand::Merge, kAppModeFile, false, nullptr},
        {"merge, ONLINE", FileCommand::Merge, kAppModeOnline, false, nullptr},
        {"merge, FILE, pending", FileCommand::Merge, kAppModeFile, true,
         "You are about to merge an existing file with the current setup, however, there are changes that have "
         "not yet been saved to file; they may be lost if you continue and the new file overlays your changes."},
        {"load, ONLINE, pending", FileCommand::Merge, kAppModeOnline, true,
         "You are about to load an existing file on top of the current setup, however, there are changes that "
         "have not yet been sent to the intercom;  they may be lost if you continue and the new file overlays "
         "your changes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto question = FileCommandQuestion(c.command, c.mode, c.pending);
        // Must be an ASSERT: it leaves the test before an empty optional could be dereferenced
        // below.
        ASSERT_EQ(question.has_value(), c.question != nullptr);
        if (c.question) {
            EXPECT_EQ(*question, c.question);
        }
    }
}

TEST(FileCommands, PickerTitles)
{
    struct Case {
        int mode;
        bool partial, saveAs;
        const char* title;
    };
    const Case cases[] = {
        {kAppModeFile, false, false, "Save"},
        {kAppModeFile, false, true, "Save As"},
        {kAppModeFile, true, false, "Partial Save"},
        {kAppModeOnline, false, true, "Save (Online setup)"},
        {kAppModeOnline, true, false, "Partial Save (Online setup)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ(SavePickerTitle(c.mode, c.partial, c.saveAs), c.title);
    }
    EXPECT_STREQ(MergePickerTitle(kAppModeFile), "Merge");
    EXPECT_STREQ(MergePickerTitle(kAppModeOnline), "Load File");
    // Outside FILE and ONLINE mode a merge has no title, and null is how that is told.
    EXPECT_EQ(MergePickerTitle(kAppModeLaunching), nullptr);
    EXPECT_EQ(MergePickerTitle(kAppModeGoingOnline), nullptr);
}

TEST(FileCommands, FileErrorReportNamesTheFileAndTheCause)
{
    struct Case {
        int error;
        const char* cause;
    };
    // Several errno values share one cause, as EACCES, EISDIR and ENXIO do. Zero has its own text,
    // and EXDEV stands for the codes that end on the unknown error.
    const Case cases[] = {
        {ENOENT, "The file was not found."},
        {EACCES, "The file could not be accessed."},
        {EISDIR, "The file could not be accessed."}, // a folder, refused by the readers
        {ENXIO, "The file could not be accessed."},  // a pipe, device or socket
        {ENOSPC, "The disk is full."},
        {ENAMETOOLONG, "The path is invalid."},
        {EMFILE, "Too many files are already open."},
        {0, "However, no error seems to have been found!"},
        {EXDEV, "An unknown error was encountered."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        // Made anew for each row, so that asked holds only this row's report. It is not passed to
        // ReportFileError and so has to exist before the call.
        ScriptedPrompt prompt;
        ReportFileError("/tmp/a.mro", FileErrorCauseFromErrno(c.error), kOpenFileErrorText);
        // Exactly one box per error; stopping here also keeps asked[0] from reading an empty
        // vector.
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].text, std::string("Could not open file:\n/tmp/a.mro\n") + c.cause);
        EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Error);
    }
}

TEST(FileCommands, ReturnToFileModeClearsTheControlRequestsInOrder)
{
    // Stores the slots in call order, so a missing, doubled or swapped call shows up in the
    // comparison.
    struct Recorder : ControlRequestSink {
        std::vector<int> cleared;
        void ClearControlRequest(int slot) override { cleared.push_back(slot); }
    } recorder;
    ClearFileModeControlRequests(recorder);
    // The slots are not in numeric order; sorting them in the product code would fail here.
    EXPECT_EQ(recorder.cleared, (std::vector<int>{0, 21, 4, 3, 20, 6, 34}));
}

TEST(FileCommands, FileTitleIsTheLastPartOfThePath)
{
    // The second path has no separator, and then the whole text is the title.
    EXPECT_EQ(FileTitleOf("/srv/setups/studio.mro"), "studio.mro");
    EXPECT_EQ(FileTitleOf("studio.mro"), "studio.mro");
}
