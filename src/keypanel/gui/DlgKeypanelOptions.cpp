/*
 * Runs small modal dialogs that edit passwords and screen saver lines held in the document. The
 * base class owns the shared flow: a derived constructor calls BuildFields, OnInitDialog loads the
 * stored texts and locks the edits for a user without the right, and accept records undo and then
 * stores what was changed. The derived classes supply the hooks that create an edit, read a text
 * and its changed mark, and write it back. Field indexes start at 0 while document items start at
 * 1, so the hooks translate between them.
 */
#include "keypanel/gui/DlgKeypanelOptions.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "icom/IcomObject.h"
#include "icom/ItemKind.h"
#include "icom/ItemSpec.h"
#include "icom/Rights.h"
#include "model/KPPassword.h"
#include "model/MEROeditDoc.h"
#include "platform/gui/ShownText.h"
#include "resources/KPScreenSaver.h"
#include "ui/ControlMessages.h"
#include "ui/ListViewFrame.h"
#include "ui/UndoObject.h"
#include "ui/gui/AlphaEdit.h"
#include "ui/gui/NumEdit.h"

namespace {

constexpr int kCmdScreenSaver = 32936;
constexpr int kCmdMenuPasswords = 32940;
constexpr int kCmdDalvexPassword = 33028;
constexpr const char* kUndoChangesMadeTo = "Undo changes made to ";

CResSpec ObjectSpec(int kind, int number)
{
    CResSpec spec;
    spec.kind = kind;
    spec.number = number;
    return spec;
}

// Gives null when the document has no such item or the item is of another class, so callers test
// the result. The document is taken const, yet the object found is writable, which the Store
// methods rely on.
template <class T>
T* Object(const CMEROeditDoc& doc, int kind, int number)
{
    return dynamic_cast<T*>(doc.FindItem(ObjectSpec(kind, number)));
}

// Undoes the padding that CDlgKPScreenSaver::Store adds. Only trailing spaces go; a line of
// nothing but spaces comes back empty.
std::string TrimRight(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace

CDlgKeypanelOption::CDlgKeypanelOption(uint16_t templateId, const char* title, CMEROeditDoc& doc,
                                       ListViewFrame& frame, QWidget* parent)
    : CZunDialog(templateId, parent), m_doc(doc), m_frame(frame)
{
    setWindowTitle(QString::fromLatin1(title));
}

// Has to be called from the derived constructor: CreateEdit is pure virtual here, and the base
// constructor could not reach the derived version. At most two fields fit m_edits. The right and
// the undo title are kept as plain pointers, so they must outlive the dialog; the callers pass
// literals.
void CDlgKeypanelOption::BuildFields(std::initializer_list<Field> fields, int maxLength, const char* right,
                                     Undo undo)
{
    m_right = right;
    m_undo = undo;
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    for (const Field& field : fields) {
        auto* caption = new QLabel(QString::fromLatin1(field.caption), this);
        CZunEdit* edit = CreateEdit(field.controlId);
        edit->SetOwnerWindow(this);
        edit->setMaxLength(maxLength);
        // Integer division: a limit of 40 characters gives 80 / 3 = 26 widths of W.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('W')) * (maxLength * 2 / 3));
        caption->setBuddy(edit);
        grid->addWidget(caption, m_count, 0);
        grid->addWidget(edit, m_count, 1);
        // textEdited fires for the user's typing but not for setText, so loading the text in
        // OnInitDialog does not mark the edit as changed.
        connect(edit, &QLineEdit::textEdited, this, [edit] { edit->SetChanged(true); });
        m_edits[size_t(m_count++)] = edit;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    SetControlId(ok, 1);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    SetControlId(cancel, 2);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CDlgKeypanelOption::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgKeypanelOption::reject);
}

void CDlgKeypanelOption::OnInitDialog()
{
    const UserRights& rights = CurrentRights();
    // With rights switched off the edits stay writable. With them on, rights that are not loaded
    // count as not held, so the edits become read-only.
    const bool readOnly = rights.IsEnabled() && (!rights.IsLoaded() || !rights.IsRightHeld(m_right));
    for (int i = 0; i < m_count; ++i)
        m_edits[size_t(i)]->setReadOnly(readOnly);
    CZunDialog::OnInitDialog();
    for (int i = 0; i < m_count; ++i) {
        // Keeps the converted text, not the stored bytes, because accept compares it with what the
        // edit then holds.
        m_shown[size_t(i)] = ShownText(StoredText(i));
        m_edits[size_t(i)]->setText(m_shown[size_t(i)]);
        m_edits[size_t(i)]->SetChanged(IsStoredChanged(i));
    }
    if (m_count > 0)
        m_edits[0]->setFocus();
}

intptr_t CDlgKeypanelOption::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    // The number edits keep Enter and Escape for themselves and tell the
    // dialog: Enter is OK, Escape Cancel. A second Enter posted before the
    // dialog closed records nothing more.
    switch (msg) {
    case CtlMsg::FieldEnter:
        if (isVisible())
            accept();
        return 0;
    case CtlMsg::FieldEscape: reject(); return 0;
    default: return CZunDialog::OnPrivateMessage(msg, wParam, lParam);
    }
}

void CDlgKeypanelOption::accept()
{
    // One group even when nothing changed, so OK is always one undo step.
    auto group = std::make_unique<CUndoObList>();
    // The records are built and pushed before anything is stored. They cover all items of the
    // dialog, not just the edited ones; the two screen saver lines share item 1 and so one record.
    for (int item = 1; item <= m_undo.items; ++item)
        group->AddTail(std::make_unique<CUndoObject>(m_doc, ObjectSpec(m_undo.kind, item), nullptr,
                                                     m_frame.GetUndoFrame()));
    group->description = std::string(kUndoChangesMadeTo) + m_undo.title;
    m_frame.PushUndoRecord(std::move(group));
    // The fields hold characters of the text code page; the intercom one byte each.
    for (int i = 0; i < m_count; ++i) {
        const QString typed = m_edits[size_t(i)]->text();
        // Skipping an untouched edit keeps its stored bytes even if they would not survive the
        // conversion to shown text and back.
        if (typed == m_shown[size_t(i)])
            continue;
        // The call below needs its leading :: because the member StoredText(int) hides the
        // converting function of the same name.
        std::string bytes;
        ::StoredText(typed, bytes);
        Store(i, bytes);
    }
    CZunDialog::accept();
}

CDlgKPPasswords::CDlgKPPasswords(CMEROeditDoc& doc, ListViewFrame& frame, QWidget* parent)
    : CDlgKeypanelOption(kTemplateId, "Keypanel Passwords", doc, frame, parent)
{
    BuildFields({{3001, "Menu &Access Password:"}, {3002, "&Service Menu Password:"}}, int(CKPPassword::kWidth),
                "KP.Menu.Passwords", {ItemKind::KeypanelPasswords, 2, "Keypanel Passwords"});
}

CZunEdit* CDlgKPPasswords::CreateEdit(int controlId) { return new CNumEdit(this, controlId); }
std::string CDlgKPPasswords::StoredText(int index) const
{
    // Each password is an item of its own: field 0 reads item 1 and field 1 reads item 2, matching
    // the order given to BuildFields. A missing item shows as an empty edit.
    const CKPPassword* password = Object<CKPPassword>(m_doc, ItemKind::KeypanelPasswords, index + 1);
    return password ? std::string(password->GetPassword()) : std::string();
}

bool CDlgKPPasswords::IsStoredChanged(int index) const
{
    const CKPPassword* password = Object<CKPPassword>(m_doc, ItemKind::KeypanelPasswords, index + 1);
    return password && password->IsModified(0);
}

void CDlgKPPasswords::Store(int index, const std::string& text)
{
    // SetPassword zero-fills the text and leaves an equal password untouched.
    if (CKPPassword* password = Object<CKPPassword>(m_doc, ItemKind::KeypanelPasswords, index + 1))
        password->SetPassword(text, 1);
}

CDlgDalvexPassword::CDlgDalvexPassword(CMEROeditDoc& doc, ListViewFrame& frame, QWidget* parent)
    : CDlgKeypanelOption(kTemplateId, "Dalvex Passwords", doc, frame, parent)
{
    BuildFields({{3001, "Front Panel Configuration: "}}, int(CDalvexPassword::kWidth), "Icom.Passwords",
                {ItemKind::DalvexPasswords, 1, "Dalvex Passwords"});
}

CZunEdit* CDlgDalvexPassword::CreateEdit(int controlId)
{
    auto* edit = new CNumEdit(this, controlId);
    edit->Modes().lettersAndDigits = true;
    return edit;
}

// The index is ignored, as the dialog has one field backed by item 1.
std::string CDlgDalvexPassword::StoredText(int) const
{
    const CDalvexPassword* password = Object<CDalvexPassword>(m_doc, ItemKind::DalvexPasswords, 1);
    return password ? std::string(password->GetPassword()) : std::string();
}

bool CDlgDalvexPassword::IsStoredChanged(int) const
{
    const CDalvexPassword* password = Object<CDalvexPassword>(m_doc, ItemKind::DalvexPasswords, 1);
    return password && password->IsModified(0);
}

void CDlgDalvexPassword::Store(int, const std::string& text)
{
    if (CDalvexPassword* password = Object<CDalvexPassword>(m_doc, ItemKind::DalvexPasswords, 1))
        password->SetPassword(text, 1);
}

CDlgKPScreenSaver::CDlgKPScreenSaver(CMEROeditDoc& doc, ListViewFrame& frame, QWidget* parent)
    : CDlgKeypanelOption(kTemplateId, "Keypanel Screen Saver", doc, frame, parent)
{
    BuildFields({{3001, "Screen Saver Line &1:"}, {3002, "Screen Saver Line &2:"}}, int(CKPScreenSaver::kLineWidth),
                "KP.Screen.Saver", {ItemKind::KeypanelScreenSaver, 1, "Keypanel Screen Saver"});
}

CZunEdit* CDlgKPScreenSaver::CreateEdit(int controlId)
{
    auto* edit = new CAlphaEdit(this, controlId);
    edit->SetRestricted(false); // every printable character
    return edit;
}

std::string CDlgKPScreenSaver::StoredText(int index) const
{
    // Both lines live in item 1, so the index picks a line within the object, not another item.
    const CKPScreenSaver* saver = Object<CKPScreenSaver>(m_doc, ItemKind::KeypanelScreenSaver, 1);
    return saver ? TrimRight(saver->GetText(index)) : std::string();
}

bool CDlgKPScreenSaver::IsStoredChanged(int index) const
{
    const CKPScreenSaver* saver = Object<CKPScreenSaver>(m_doc, ItemKind::KeypanelScreenSaver, 1);
    return saver && saver->IsLineChanged(index);
}

void CDlgKPScreenSaver::Store(int index, const std::string& text)
{
    if (CKPScreenSaver* saver = Object<CKPScreenSaver>(m_doc, ItemKind::KeypanelScreenSaver, 1)) {
        std::string line = text;
        // Pads with spaces to the full line width and cuts anything longer. "HELLO" gets 35 spaces
        // at a width of 40, and a cleared edit stores a line of spaces.
        line.resize(CKPScreenSaver::kLineWidth, ' ');
        saver->SetText(line, index, 1);
    }
}

void RunKeypanelOptionDialog(int commandId, CMEROeditDoc& doc, ListViewFrame& frame, QWidget* parent)
{
    std::unique_ptr<CDlgKeypanelOption> dialog;
    switch (commandId) {
    case kCmdScreenSaver: dialog = std::make_unique<CDlgKPScreenSaver>(doc, frame, parent); break;
    case kCmdMenuPasswords: dialog = std::make_unique<CDlgKPPasswords>(doc, frame, parent); break;
    case kCmdDalvexPassword: dialog = std::make_unique<CDlgDalvexPassword>(doc, frame, parent); break;
    default: return;
    }
    // Blocks until the dialog closes. By then accept has already put the changes into the document
    // and pushed the undo group, so the result is not needed and the dialog is destroyed on
    // return.
    dialog->DoModal();
}
