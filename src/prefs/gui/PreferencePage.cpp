/*
 * Carries each preference through three places: the application's field, the value in the page's
 * binding, and the widget. LoadPageValues fills the bindings from the fields, or from widgets the
 * user has changed, and shows them; DoDataExchange(true) reads the widgets back; StorePageValues
 * writes the bindings to the fields and clears the modified marks. A store takes the bindings as
 * they are, so the exchange has to come first. Derived pages add their controls in the constructor
 * and join in through the virtual hooks.
 */
#include "prefs/gui/PreferencePage.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "model/KeypanelConfiguration.h"
#include "prefs/PreferencePageRules.h"
#include "icom/Intercom.h"
#include "setup/gui/FileDialogQP.h"
#include "ui/AppState.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunDialog.h"

namespace {
// The page shown last in this run; the next sheet opens on it.
int g_startPage = PrefPage::Startup;
// Only file-system folders, their ancestors, validation, new style.
constexpr unsigned kFolderBrowseFlags = 0x69;
} // namespace

int CPreferencePage::StartPage() { return g_startPage; }
void CPreferencePage::SetStartPage(int number) { g_startPage = number; }

CPreferencePage::CPreferencePage(int number, const PreferencesSheetContext& context, QWidget* parent)
    : CZunPropertyPage(uint16_t(PreferencePage(number)->templateId),
                       tr(PreferencePage(number)->caption), parent),
      m_number(number), m_context(context)
{
}

const CIntercom& CPreferencePage::Icom() const { return CIntercom::Current(); }

bool CPreferencePage::IsOnline() const
{
    if (m_context.isOnline)
        return m_context.isOnline();
    return CKeypanelConfiguration::IsOnlineMode();
}

CZunCheckBox* CPreferencePage::AddCheck(QBoxLayout* layout, int id, const QString& text, bool* app)
{
    auto* box = new CZunCheckBox(text, this, id);
    SetControlId(box, id);
    layout->addWidget(box);
    CheckBinding binding;
    binding.box = box;
    binding.app = app;
    m_checks.push_back(binding);
    connect(box, &QAbstractButton::clicked, this, [this, id] {
        if (IsViewOrServerState())
            return;
        MarkChanged();
        OnCheckClicked(id);
    });
    return box;
}

void CPreferencePage::AddDirectory(QGridLayout* grid, int row, int editId, const QString& label, int browseId,
                                   const QString& browseTitle, std::string* app)
{
    DirectoryBinding binding;
    binding.edit = new CNumEdit(this, editId);
    SetControlId(binding.edit, editId);
    binding.edit->Modes().anyCharacter = true;
    binding.edit->SetOwnerWindow(this);
    binding.browse = new QPushButton(QStringLiteral("..."), this);
    SetControlId(binding.browse, browseId);
    binding.browse->setFixedWidth(binding.browse->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 12);
    binding.app = app;
    binding.browseTitle = browseTitle;
    auto* caption = new QLabel(label, this);
    // Each logical row takes two grid rows, the caption above the edit and button: row 2 fills
    // grid rows 4 and 5.
    grid->addWidget(caption, row * 2, 0, 1, 2);
    grid->addWidget(binding.edit, row * 2 + 1, 0);
    grid->addWidget(binding.browse, row * 2 + 1, 1);
    // The handlers keep an index, not a reference, because a later AddDirectory can make the
    // vector move its elements.
    const size_t index = m_directories.size();
    m_directories.push_back(binding);
    connect(binding.edit, &QLineEdit::textEdited, this, [this, index](const QString& text) {
        if (IsViewOrServerState())
            return;
        MarkChanged();
        m_directories[index].value = text;
        m_directories[index].edit->setModified(true);
    });
    connect(binding.browse, &QPushButton::clicked, this, [this, index] { Browse(m_directories[index]); });
}

void CPreferencePage::Browse(DirectoryBinding& binding)
{
    if (IsViewOrServerState())
        return;
    CFileDialogQP chooser(true, binding.browseTitle, binding.value, QString(), this);
    if (chooser.SelectFolder(binding.browseTitle, binding.value, kFolderBrowseFlags) != 1)
        return;
    MarkChanged();
    binding.value = QString::fromStdString(chooser.GetSelectedFolder());
    // Marked before ShowValues, which carries the mark across setText. A later load then keeps the
    // chosen folder instead of the stored one.
    binding.edit->setModified(true);
    ShowValues();
}

// Ids need to be unique within one page only; 1036, for example, appears on several pages. The
// pointer can go stale when another AddCheck grows the vector.
CPreferencePage::CheckBinding* CPreferencePage::Binding(int id)
{
    for (CheckBinding& b : m_checks)
        if (ControlIdOf(b.box) == id)
            return &b;
    return nullptr;
}

CZunCheckBox* CPreferencePage::CheckBox(int id) const
{
    for (const CheckBinding& b : m_checks)
        if (ControlIdOf(b.box) == id)
            return b.box;
    return nullptr;
}

CNumEdit* CPreferencePage::DirectoryEdit(int id) const
{
    for (const DirectoryBinding& b : m_directories)
        if (ControlIdOf(b.edit) == id)
            return b.edit;
    return nullptr;
}

QPushButton* CPreferencePage::BrowseButton(int id) const
{
    for (const DirectoryBinding& b : m_directories)
        if (ControlIdOf(b.browse) == id)
            return b.browse;
    return nullptr;
}

void CPreferencePage::MarkChanged()
{
    if (!IsViewOrServerState())
        SetModified(true);
}

void CPreferencePage::OnCheckClicked(int) {}

void CPreferencePage::OnInitDialog()
{
    CZunPropertyPage::OnInitDialog();
    // Decided when the dialog is initialised and kept in m_locked, since later loads do not ask
    // again.
    m_locked = !IsPreferencePageEditable(m_number, m_context.isUnlocked && m_context.isUnlocked());
    if (m_locked) {
        for (CheckBinding& b : m_checks)
            b.box->SetReadOnly(true);
        LockOwnControls();
    }
    // VIEW or SERVER state blocks the folder controls even on a page that is not locked.
    const bool noDirectoryEdits = IsViewOrServerState();
    for (DirectoryBinding& b : m_directories) {
        if (m_locked || noDirectoryEdits) {
            b.edit->setReadOnly(true);
            b.browse->setEnabled(false);
        }
    }
}

bool CPreferencePage::OnSetActive()
{
    CZunPropertyPage::OnSetActive();
    // No reread of the groups: switching tabs works from the values in memory.
    LoadPageValues(false);
    SetStartPage(m_number);
    return true;
}

void CPreferencePage::LoadPageValues(bool reload)
{
    if (reload)
        ReadGroups();
    // A control the user changed since the last store keeps the user's choice.
    for (CheckBinding& b : m_checks) {
        // Reset on each load so that the capability rules start afresh; otherwise a box withdrawn
        // for one intercom would stay disabled for the next.
        b.available = true;
        b.value = b.box->IsModified() ? b.box->GetCheck() != 0 : *b.app;
    }
    for (DirectoryBinding& b : m_directories)
        b.value = b.edit->isModified() ? b.edit->text() : QString::fromStdString(*b.app);
    LoadOwnValues();
    ApplyCapabilityRules();
    ShowValues();
}

void CPreferencePage::StorePageValues(bool apply)
{
    // Has to run before the loop below, while the fields still hold the old values: a page may
    // compare old with new.
    StoreOwnValues();
    for (CheckBinding& b : m_checks) {
        // A withdrawn box shows false but leaves its field alone: a stored true survives being
        // shown unticked on an intercom that lacks the feature.
        if (b.available)
            *b.app = b.value;
        b.box->SetModified(false);
    }
    for (DirectoryBinding& b : m_directories) {
        *b.app = b.value.toStdString();
        b.edit->setModified(false);
    }
    // Without apply the change stays in the preferences in memory and the groups are not written.
    if (apply)
        WriteGroups();
}

bool CPreferencePage::DoDataExchange(bool saveAndValidate)
{
    if (!saveAndValidate) {
        ShowValues();
        return true;
    }
    for (CheckBinding& b : m_checks)
        if (b.available)
            b.value = b.box->GetCheck() != 0;
    for (DirectoryBinding& b : m_directories)
        b.value = b.edit->text();
    ReadOwnControls();
    return true;
}

void CPreferencePage::ShowValues()
{
    for (CheckBinding& b : m_checks) {
        b.box->SetCheck(b.value ? 1 : 0);
        b.box->setEnabled(b.available && !b.hidden);
        b.box->setVisible(!b.hidden);
    }
    for (DirectoryBinding& b : m_directories) {
        // Equal text is skipped because setText would move the cursor to the end and drop the undo
        // history.
        if (b.edit->text() == b.value)
            continue;
        // Showing the value must not lose the edit's modified mark.
        const bool modified = b.edit->isModified();
        b.edit->setText(b.value);
        b.edit->setModified(modified);
    }
    ShowOwnValues();
}
