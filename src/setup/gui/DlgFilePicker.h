#pragma once
// The program's file pickers: a file dialog with an optional "&Preview"
// button, which closes it like OK but remembers that a preview was asked,
// and a "&Save Directory" check box in place of the read-only box.
// CDlgOpenFile and CDlgSaveFile build it for opening and for saving.

#include <cstdint>
#include <string>

#include <QFileDialog>

class QCheckBox;
class QPushButton;

class CDlgFilePicker : public QFileDialog {
    Q_OBJECT
public:
    // flags: PickerOption bits (setup/SetupFilePicker.h); filter in the
    // "name|patterns||" form.
    CDlgFilePicker(bool open, int helpId, const QString& title, const QString& initialName,
                   const QString& defaultExtension, uint32_t flags, const QString& filter, QWidget* parent);

    // 1 when a file was chosen (by OK or Preview), 2 when cancelled.
    int DoModal();
    std::string GetPathName() const;
    // The option flags after the run: PickerOption::ReadOnly tells that
    // "&Save Directory" was ticked.
    uint32_t GetFlags() const;

    bool previewAllowed = true;
    bool saveDirectoryOffered = true;
    bool previewPressed = false;

    int HelpId() const { return m_helpId; }
    QPushButton* PreviewButton() const { return m_preview; }
    QCheckBox* SaveDirectoryBox() const { return m_saveDirectory; }

protected:
    // Shows or hides the two additions as the fields say; runs at DoModal.
    virtual void InitPicker();
    void OnPreview();

    bool m_open;
    uint32_t m_flags;

private:
    int m_helpId;
    QPushButton* m_preview = nullptr;
    QCheckBox* m_saveDirectory = nullptr;
};

class CDlgOpenFile : public CDlgFilePicker {
    Q_OBJECT
public:
    CDlgOpenFile(int helpId, const QString& title, const QString& initialName, const QString& defaultExtension,
                 uint32_t flags, const QString& filter, QWidget* parent = nullptr);
};

class CDlgSaveFile : public CDlgFilePicker {
    Q_OBJECT
public:
    // Always asks before writing over a file; has no parent.
    CDlgSaveFile(int helpId, const QString& title, const QString& initialName, const QString& defaultExtension,
                 const QString& filter);

protected:
    void InitPicker() override;
};

// What the settings files' Load and Save ask of a picker: no preview, the
// folder of the last file, "Save Directory" offered by right.
struct SettingsFilePick {
    int helpId = 0;
    QString title;
    QString initialName;
    QString defaultExtension;
    QString filter;
    QString folder;              // empty: the picker's own start folder
    bool saveDirectoryOffered = false;
};

// Runs the save or open picker; the chosen path, or empty. saveDirectory
// tells whether the operator asked to keep the file's folder.
std::string RunSettingsFilePicker(const SettingsFilePick& pick, bool save, QWidget* parent, bool& saveDirectory);
