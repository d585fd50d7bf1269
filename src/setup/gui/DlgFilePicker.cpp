/*
 * Extends Qt's file dialog with a preview button and a check box, and translates Windows-style
 * option bits into Qt settings. Most options are applied in the constructor, but the two additions
 * are settled only when DoModal calls InitPicker, so a caller sets the public fields between the
 * two. The path and flags are read after the run, while the picker still exists.
 * RunSettingsFilePicker goes through that whole sequence for both kinds of picker.
 */
#include "setup/gui/DlgFilePicker.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>
#include <QShortcut>

#include "setup/SetupFilePicker.h"
#include "ui/Help.h"

namespace {

QStringList NameFilters(const QString& filter)
{
    QStringList out;
    for (const std::string& line : PickerNameFilters(filter.toStdString()))
        out << QString::fromStdString(line);
    return out;
}

} // namespace

CDlgFilePicker::CDlgFilePicker(bool open, int helpId, const QString& title, const QString& initialName,
                               const QString& defaultExtension, uint32_t flags, const QString& filter,
                               QWidget* parent)
    : QFileDialog(parent), m_open(open), m_flags(flags), m_helpId(helpId)
{
    // Our own dialog, so the two additions can live in it.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // FileMustExist counts only when opening. A save picker with that bit still gets AnyFile, or
    // no new name could be typed.
    setFileMode(open && (flags & PickerOption::FileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Qt's option is the negative of ours, so it is switched on when the prompt bit is missing.
    setOption(QFileDialog::DontConfirmOverwrite, !(flags & PickerOption::OverwritePrompt));
    if (!title.isEmpty())
        setWindowTitle(title);
    QString extension = defaultExtension;
    // Drops all leading dots: "..cfg" becomes "cfg", while "." becomes empty and sets no suffix.
    while (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    if (!extension.isEmpty())
        setDefaultSuffix(extension);
    const QStringList filters = NameFilters(filter);
    if (!filters.isEmpty())
        setNameFilters(filters);
    if (!initialName.isEmpty())
        selectFile(initialName);

    // The button box can be found because the dialog is Qt's own and not native. If there is none,
    // m_preview stays null, which InitPicker allows for. ActionRole does not close the dialog by
    // itself; OnPreview does that.
    if (auto* box = findChild<QDialogButtonBox*>()) {
        m_preview = box->addButton(QStringLiteral("&Preview"), QDialogButtonBox::ActionRole);
        connect(m_preview, &QPushButton::clicked, this, &CDlgFilePicker::OnPreview);
    }
    // F1 opens the picker's topic, as in the program's dialogs. A shortcut,
    // since the file name field keeps every key but Escape to itself.
    if (helpId) {
        auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
        connect(help, &QShortcut::activated, this,
                [this] { ShowAppHelp(TopicHelpId(uint32_t(m_helpId)), HelpCommand::Topic); });
    }
    m_saveDirectory = new QCheckBox(QStringLiteral("&Save Directory"), this);
    // The ReadOnly bit carries the state of this box both ways: it sets the first tick here and
    // reports the last one in GetFlags.
    m_saveDirectory->setChecked(flags & PickerOption::ReadOnly);
    // rowCount() is one past the last row: with rows 0 to 3 the box goes into a new row 4, across
    // all columns.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(m_saveDirectory, grid->rowCount(), 0, 1, grid->columnCount());
}

// Called from DoModal and not from the constructor, where a derived override would not run yet and
// the caller could not have set the fields.
void CDlgFilePicker::InitPicker()
{
    const bool preview = (m_flags & PickerOption::ShowHelp) && previewAllowed;
    if (m_preview) {
        m_preview->setVisible(preview);
        m_preview->setEnabled(preview);
    }
    // An open picker offers the box unless told not to; a save picker only
    // when the derived class shows it.
    const bool box = saveDirectoryOffered && m_open && !(m_flags & PickerOption::HideReadOnly);
    m_saveDirectory->setVisible(box);
    m_saveDirectory->setEnabled(box);
}

void CDlgFilePicker::OnPreview()
{
    previewPressed = true;
    // Ends as OK does, after the click has been handled.
    QMetaObject::invokeMethod(this, [this] { accept(); }, Qt::QueuedConnection);
}

int CDlgFilePicker::DoModal()
{
    // Cleared so that a second run does not inherit the first one's preview.
    previewPressed = false;
    InitPicker();
    return exec() == QDialog::Accepted ? 1 : 2;
}

std::string CDlgFilePicker::GetPathName() const
{
    const QStringList files = selectedFiles();
    return files.isEmpty() ? std::string() : files.front().toStdString();
}

uint32_t CDlgFilePicker::GetFlags() const
{
    // The caller's own ReadOnly bit is dropped first, so only a tick in an offered box can set it.
    // isHidden() is used since isVisible() is false for every child once the dialog has closed.
    uint32_t flags = m_flags & ~PickerOption::ReadOnly;
    if (!m_saveDirectory->isHidden() && m_saveDirectory->isChecked())
        flags |= PickerOption::ReadOnly;
    return flags;
}

CDlgOpenFile::CDlgOpenFile(int helpId, const QString& title, const QString& initialName,
                           const QString& defaultExtension, uint32_t flags, const QString& filter, QWidget* parent)
    : CDlgFilePicker(true, helpId, title, initialName, defaultExtension, flags, filter, parent)
{
}

CDlgSaveFile::CDlgSaveFile(int helpId, const QString& title, const QString& initialName,
                           const QString& defaultExtension, const QString& filter)
    : CDlgFilePicker(false, helpId, title, initialName, defaultExtension, PickerOption::OverwritePrompt, filter,
                     nullptr)
{
}

void CDlgSaveFile::InitPicker()
{
    CDlgFilePicker::InitPicker();
    // Must follow the base call, which hides the box for any picker that is not open. Here the
    // field alone decides, and HideReadOnly is not looked at.
    SaveDirectoryBox()->setVisible(saveDirectoryOffered);
    SaveDirectoryBox()->setEnabled(saveDirectoryOffered);
}

std::string RunSettingsFilePicker(const SettingsFilePick& pick, bool save, QWidget* parent, bool& saveDirectory)
{
    std::string path;
    uint32_t flags = 0;
    // The fields are set before DoModal, which reads them. On cancel the path stays empty and the
    // flags 0.
    const auto run = [&](CDlgFilePicker& picker) {
        picker.saveDirectoryOffered = pick.saveDirectoryOffered;
        picker.previewAllowed = false;
        if (!pick.folder.isEmpty())
            picker.setDirectory(pick.folder);
        if (picker.DoModal() != 1)
            return;
        path = picker.GetPathName();
        flags = picker.GetFlags();
    };
    if (save) {
        CDlgSaveFile picker(pick.helpId, pick.title, pick.initialName, pick.defaultExtension, pick.filter);
        run(picker);
    } else {
        CDlgOpenFile picker(pick.helpId, pick.title, pick.initialName, pick.defaultExtension,
                            PickerOption::FileMustExist, pick.filter, parent);
        run(picker);
    }
    // Written on every run, so after a cancel the caller gets false and not an old value.
    saveDirectory = !path.empty() && pick.saveDirectoryOffered && (flags & PickerOption::ReadOnly);
    return path;
}
