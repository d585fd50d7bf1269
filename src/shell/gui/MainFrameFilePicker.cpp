// The setup-file pickers of the frame's file commands. Kept apart from the
// file passes: the pickers' extension constant is a text, the format's a
// string view of the same name.

#include "shell/gui/MainFrame.h"

#include <QDir>

#include <memory>

#include "icom/Preferences.h"
#include "platform/Profile.h"
#include "setup/SetupFilePicker.h"
#include "setup/gui/DlgFilePicker.h"
#include "shell/HelpTopics.h"

namespace {

// The feature that offers "&Save Directory" in the pickers.
constexpr const char* kFeatureGeneralPreferences = "App.Prefs.General";

} // namespace

bool CMainFrame::RunFilePicker(bool open, std::string& path, bool& preview)
{
    const GeneralPreferences& general = CurrentPreferences().general;
    const QString title = QString::fromStdString(m_pickerTitle);
    const QString proposed = m_fileNamed ? QString::fromStdString(m_filePath) : QString();
    std::unique_ptr<CDlgFilePicker> picker;
    if (open)
        picker = std::make_unique<CDlgOpenFile>(int(kOpenFilePickerHelpId), title, QString(), QString::fromLatin1(kSetupFileExtension),
                                                PickerOption::FileMustExist | PickerOption::ShowHelp,
                                                QString::fromLatin1(kOpenSetupFileFilter), this);
    else
        picker = std::make_unique<CDlgSaveFile>(int(kSaveFilePickerHelpId), title, proposed, QString::fromLatin1(kSetupFileExtension),
                                                QString::fromLatin1(kSaveSetupFileFilter));
    if (!general.SetupFilesDirectory.empty() && (open || !m_fileNamed))
        picker->setDirectory(QString::fromStdString(general.SetupFilesDirectory));
    picker->saveDirectoryOffered = IsFeatureAllowed(kFeatureGeneralPreferences);
    if (picker->DoModal() != 1)
        return false;
    path = picker->GetPathName();
    preview = picker->previewPressed;
    // The folder the user ended in becomes the one every picker starts in.
    if (picker->GetFlags() & PickerOption::ReadOnly) {
        const std::string folder = QDir::toNativeSeparators(picker->directory().absolutePath()).toStdString();
        CurrentPreferences().general.SetupFilesDirectory = folder;
        WriteProfileString(CurrentUserKey() + "\\directories", "SetupFilesDirectory", folder);
    }
    return !path.empty();
}
