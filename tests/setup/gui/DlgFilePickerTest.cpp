// The file pickers, offscreen: Preview closes like OK and is remembered,
// "&Save Directory" comes back as the read-only flag.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include "../../shell/gui/ModalHelper.h"
#include "TempDir.h"
#include "gui/Screenshot.h"
#include "setup/SetupFilePicker.h"
#include "setup/gui/DlgFilePicker.h"
#include "setup/gui/FileDialogQP.h"

#include <fstream>

namespace {

// Runs dialogs that block inside DoModal, so the user's part is scheduled first. WhenModal takes a
// callback that works the open dialog and closes it, and only then does DoModal return a result to
// compare: 1 for an accepted dialog, 2 for a cancelled one. The folder and file picker is driven
// differently, through a static runner function that answers in place of the real dialog.
std::string MakeFile(const TempDir& dir, const char* name)
{
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed out.
    std::ofstream(dir.File(name)) << "x";
    return dir.File(name);
}

} // namespace

TEST(DlgFilePicker, PreviewEndsLikeOkAndIsRemembered)
{
    TempDir dir;
    const std::string path = MakeFile(dir, "studio.mro");
    struct Case {
        const char* name;
        bool preview; // press Preview, else OK
    };
    // Both ways of closing give 1 and the same path, so previewPressed is the one value that tells
    // the caller which button ended the dialog.
    for (const Case c : {Case{"preview", true}, Case{"ok", false}}) {
        SCOPED_TRACE(c.name);
        CDlgOpenFile dialog(0, QStringLiteral("Open"), QString::fromStdString(path), QStringLiteral("mro"),
                            PickerOption::ShowHelp | PickerOption::FileMustExist,
                            QString::fromLatin1(kOpenSetupFileFilter));
        WhenModal([&dialog, c](QWidget* window) {
            ASSERT_EQ(window, &dialog);
            if (c.preview)
                dialog.PreviewButton()->click();
            else
                static_cast<QDialog&>(dialog).accept();
        });
        EXPECT_EQ(dialog.DoModal(), 1);
        EXPECT_EQ(dialog.previewPressed, c.preview);
        EXPECT_EQ(dialog.GetPathName(), path);
    }
}

TEST(DlgFilePicker, PreviewButtonOnlyWithTheHelpOptionAndWhenAllowed)
{
    struct Case {
        const char* name;
        uint32_t flags;
        bool allowed, shown;
    };
    // The button needs both the option and the permission; each of the last two rows takes away
    // one of them.
    const Case cases[] = {
        {"help option", PickerOption::ShowHelp, true, true},
        {"no help option", 0, true, false},
        {"previews not allowed", PickerOption::ShowHelp, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgOpenFile dialog(0, QStringLiteral("Open"), QString(), QStringLiteral("mro"), c.flags,
                            QString::fromLatin1(kOpenSetupFileFilter));
        dialog.previewAllowed = c.allowed;
        WhenModal([&dialog, c](QWidget* window) {
            ASSERT_EQ(window, &dialog);
            // isVisible is true only while the dialog itself is on screen, so this has to be asked
            // inside the modal callback.
            EXPECT_EQ(dialog.PreviewButton()->isVisible(), c.shown);
            EXPECT_EQ(dialog.SaveDirectoryBox()->isVisible(), true);
            if (c.shown)
                SaveScreenshot(dialog, QStringLiteral("open-picker"));
            dialog.reject();
        });
        EXPECT_EQ(dialog.DoModal(), 2);
        EXPECT_FALSE(dialog.previewPressed);
    }
}

TEST(DlgFilePicker, SavePickerAddsTheExtensionAndReportsSaveDirectory)
{
    TempDir dir;
    // The suggested name has no extension; accepting it must turn "studio" into "studio.mro".
    CDlgSaveFile dialog(0, QStringLiteral("Save As"), QString::fromStdString(dir.File("studio")),
                        QStringLiteral("mro"), QString::fromLatin1(kSaveSetupFileFilter));
    EXPECT_EQ(dialog.parentWidget(), nullptr);
    WhenModal([&dialog](QWidget* window) {
        ASSERT_EQ(window, &dialog);
        EXPECT_TRUE(dialog.SaveDirectoryBox()->isVisible());
        dialog.SaveDirectoryBox()->setChecked(true);
        static_cast<QDialog&>(dialog).accept();
    });
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(dialog.GetPathName(), dir.File("studio.mro"));
    EXPECT_TRUE(dialog.GetFlags() & PickerOption::ReadOnly);
    // No flags are passed to the constructor above, so this one is set by the save dialog itself.
    EXPECT_TRUE(dialog.GetFlags() & PickerOption::OverwritePrompt);
}

namespace {
int Cancel(QFileDialog&) { return QDialog::Rejected; }
int ChooseFirst(QFileDialog& dialog)
{
    // QFileDialog declares accept as protected, while QDialog has it public. The call is virtual,
    // so the file dialog's own version still runs.
    static_cast<QDialog&>(dialog).accept();
    return dialog.result();
}
} // namespace

TEST(FileDialogQP, FolderAndFileChoicesAnswerOneOrTwo)
{
    TempDir dir;
    const std::string path = MakeFile(dir, "log.txt");
    CFileDialogQP picker(true, QStringLiteral("Open"), QString::fromStdString(path), QStringLiteral("All|*.*||"));
    CFileDialogQP::SetRunnerForTest(Cancel);
    // The runner returns QDialog::Rejected, which is 0, and DoModal translates it to 2.
    EXPECT_EQ(picker.DoModal(), 2);
    EXPECT_EQ(picker.SelectFolder(QStringLiteral("Folder"), QString::fromStdString(dir.Path()), 0), 2);
    CFileDialogQP::SetRunnerForTest(ChooseFirst);
    EXPECT_EQ(picker.DoModal(), 1);
    EXPECT_EQ(picker.GetPathName(), path);
    EXPECT_EQ(picker.SelectFolder(QStringLiteral("Folder"), QString::fromStdString(dir.Path()), 0), 1);
    EXPECT_EQ(picker.GetSelectedFolder(), dir.Path());
    // The runner is static and would otherwise stay in place for later tests.
    CFileDialogQP::SetRunnerForTest(nullptr);
}
