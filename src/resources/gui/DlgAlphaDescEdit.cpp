/*
 * Edits the alphas, alias and description of one item. The display settings and the item kind
 * decide which fields exist; field number i then addresses the same place in the edits, captions,
 * defaults, stored texts and typed flags. Loading fills the fields from the document and clears
 * the typed flags, typing sets them and may spread the text to related fields, and applying writes
 * the result back with undo records. A field whose flag is clear goes back with its stored bytes
 * rather than with the characters shown.
 */
#include "resources/gui/DlgAlphaDescEdit.h"

#include <algorithm>
#include <string>

#include <QGridLayout>
#include <QLayout>
#include <QLabel>

#include "icom/IcomObject.h"
#include "icom/ItemSpec.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "model/SystemDesc.h"
#include "platform/gui/ShownText.h"
#include "resources/ResourceStrings.h"
#include "ui/ListViewFrame.h"
#include "ui/UndoObject.h"
#include "ui/gui/AlphaEdit.h"

namespace {

constexpr int kPortInputAlphaTable = 18;
constexpr int kLookupSize = 4;
constexpr int kStrUndoChangesMadeTo = 4536;

// Drops padding spaces and NUL bytes at the end only; leading and inner spaces are part of the
// text.
std::string TrimRight(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

// Stored bytes are characters of the text code page. The edits show every
// byte as its character, so a typed field goes back with the bytes the
// operator did not touch; the default-alpha statics only show.
QString Editable(const CodePageText& text) { return ShownText(TrimRight(text.RawBytes())); }

std::string StoredBytes(const QString& text)
{
    std::string bytes;
    StoredText(text, bytes);
    return bytes;
}

// Cuts or fills to exactly size bytes: with size 4, "ABCDE" becomes "ABCD" and "AB" gets two
// spaces. The cut comes first, so the fill count cannot go below zero.
std::string Padded(std::string_view text, size_t size)
{
    std::string out(text.substr(0, size));
    out.append(size - out.size(), ' ');
    return out;
}

// Alt with each field's letter reaches it, so no two controls of the
// dialog share one: "Done" has D and "Alpha" A, so the description's caption
// is underlined at its second letter and the alias's at its last.
constexpr size_t kDescriptionMnemonic = 1;
constexpr size_t kAliasMnemonic = 4;

// The caption with the mnemonic mark before its character at position.
std::string WithMnemonic(std::string caption, size_t position)
{
    // The position is clamped because inserting past the end would throw. "Alias" with position 4
    // becomes "Alia&s"; a shorter caption gets the mark at its end.
    caption.insert(std::min(position, caption.size()), 1, '&');
    return caption;
}

// String ids of a role's captions: one for a single field, three for the sizes 4, 6 and 8 in that
// order.
struct CaptionIds {
    int one;
    int three[3];
};

} // namespace

CDlgAlphaDescEdit::CDlgAlphaDescEdit(CMEROeditDoc& doc, CListView* owner, QWidget* parent)
    : CEditDialog(kTemplate, doc, owner, parent)
{
    setWindowTitle(tr("Edit Alpha / Description"));
    auto* grid = new QGridLayout(Body());
    m_resource = CreateStatic(1479);
    grid->addWidget(m_resource, 0, 0, 1, 3);
    // The controls for the largest set of fields are created once; OnInitDialog hides those the
    // item does not use.
    for (int i = 0; i < kFieldCount; ++i) {
        m_captions[size_t(i)] = CreateStatic(kFirstCaption + i);
        m_edits[size_t(i)] = new CAlphaEdit(Body(), kFirstField + i);
        m_edits[size_t(i)]->SetOwnerWindow(this);
        m_defaults[size_t(i)] = CreateStatic(kFirstDefault + i);
        grid->addWidget(m_captions[size_t(i)], i + 1, 0);
        grid->addWidget(m_edits[size_t(i)], i + 1, 1);
        grid->addWidget(m_defaults[size_t(i)], i + 1, 2);
        m_captions[size_t(i)]->setBuddy(m_edits[size_t(i)]);
        m_edits[size_t(i)]->setMinimumWidth(m_edits[size_t(i)]->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 10);
        // The signal textEdited reports typing only, not setText. LoadItem and the copying between
        // fields can therefore set texts without calling OnAlphaEdited again.
        connect(m_edits[size_t(i)], &QLineEdit::textEdited, this, [this, i] { OnAlphaEdited(i); });
    }
    auto* descriptionCaption =
        new QLabel(QString::fromStdString(WithMnemonic(ResourceText(4423), kDescriptionMnemonic) + ":"), Body());
    m_description = new CAlphaEdit(Body(), 1022);
    m_description->SetOwnerWindow(this);
    m_description->SetRestricted(false); // every printable character
    descriptionCaption->setBuddy(m_description);
    grid->addWidget(descriptionCaption, kFieldCount + 1, 0);
    grid->addWidget(m_description, kFieldCount + 1, 1, 1, 2);
    connect(m_description, &QLineEdit::textEdited, this, &CDlgAlphaDescEdit::OnDescriptionEdited);
}

// Maps a role to the document's alpha variant: 1 for input, 2 for lookup, 0 for the rest. An alias
// has no variant of its own; it is a second text set within variant 0.
int CDlgAlphaDescEdit::VariantOf(Role role) const
{
    switch (role) {
    case Role::Input: return 1;
    case Role::Lookup: return 2;
    default: return 0;
    }
}

// The number of characters a field takes, which is also the text size read and written. Size 16 is
// edited as 8, and a lookup name has 4 whatever the field says.
int CDlgAlphaDescEdit::EditSize(const Field& field) const
{
    if (field.role == Role::Lookup)
        return kLookupSize;
    return field.size == 16 ? 8 : field.size;
}

void CDlgAlphaDescEdit::BuildFields()
{
    const int kind = ItemKind();
    // The settings are copied here and the copy is used from then on, so the field list and the
    // later checks agree with each other.
    m_display = AlphaDisplay::Current();
    m_hasAlphas = IsAlphaKind(kind);
    m_hasDescription = IsDescriptionKind(kind) && CIntercom::Current().HasCapability(13);
    // Input alphas and lookup names exist only for kind 0, the ports.
    m_showInput = m_display.inputAlphas && kind == 0;
    m_showLookup = m_display.lookupNames && kind == 0;
    m_showAlias = m_display.aliases && HasAliasShown(kind);

    m_fields.clear();
    // An item kind without alphas keeps an empty field list, which leaves only the description to
    // edit.
    if (!m_hasAlphas)
        return;
    const int current = m_display.alphaSize == 16 ? 8 : m_display.alphaSize;
    auto add = [this, current](Role role, bool three) {
        if (three) {
            for (int size : {4, 6, 8})
                m_fields.push_back({role, size, true});
        } else {
            m_fields.push_back({role, role == Role::Lookup ? kLookupSize : current, false});
        }
    };
    // The order here is the order on screen. With everything shown a port has 3 primary, 3 input,
    // 1 lookup and 3 alias fields, 10 in all, and kFieldCount must cover that because LoadItem
    // indexes the controls by field number.
    add(Role::Primary, m_display.allSizes);
    if (m_showInput)
        add(Role::Input, m_display.allSizes);
    if (m_showLookup)
        add(Role::Lookup, false);
    if (m_showAlias)
        add(Role::Alias, m_display.allAliasSizes);
}

void CDlgAlphaDescEdit::OnInitDialog()
{
    CEditDialog::OnInitDialog();
    BuildFields();
    m_description->setMaxLength(kDescriptionWidth);
    for (int i = 0; i < kFieldCount; ++i) {
        const bool used = i < int(m_fields.size());
        m_edits[size_t(i)]->setEnabled(used);
        for (QWidget* w : {static_cast<QWidget*>(m_edits[size_t(i)]), static_cast<QWidget*>(m_captions[size_t(i)]),
                           static_cast<QWidget*>(m_defaults[size_t(i)])})
            w->setVisible(used);
        if (!used)
            continue;
        const Field& field = m_fields[size_t(i)];
        CaptionIds ids{};
        switch (field.role) {
        case Role::Primary:
            // A port that also shows input alphas needs a different caption for its primary field,
            // to tell the two apart.
            ids = m_showInput ? CaptionIds{4615, {5100, 5101, 5102}} : CaptionIds{4422, {5104, 5105, 5106}};
            break;
        case Role::Input: ids = {4614, {5096, 5097, 5098}}; break;
        case Role::Lookup: ids = {4616, {0, 0, 0}}; break;
        case Role::Alias: ids = {5108, {5108, 5108, 5108}}; break;
        }
        std::string caption;
        // One of several alias fields takes its size digit as the mnemonic, as in "Alias (&6):",
        // since the fields share the same word.
        if (field.role == Role::Alias && field.ofThree)
            caption = ResourceText(5108) + " (&" + std::to_string(field.size) + "):";
        else if (field.ofThree)
            caption = ResourceText(ids.three[field.size == 4 ? 0 : field.size == 6 ? 1 : 2]) + ":";
        else
            caption = WithMnemonic(ResourceText(ids.one), field.role == Role::Alias ? kAliasMnemonic : 0) + ":";
        m_captions[size_t(i)]->setText(QString::fromStdString(caption));
        m_edits[size_t(i)]->setMaxLength(EditSize(field));
    }
    // The dialog is only as tall as its shown fields, and wide enough for
    // every caption and default alpha.
    LoadItem();
    // The body's layout is settled first so that the dialog's own layout measures the visible
    // fields. The texts are already loaded by then, because the default alphas affect the width.
    Body()->layout()->activate();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    layout()->activate();
    adjustSize();
    FocusFirstField();
    AfterNavigate();
}

// Fills the controls from the document and forgets what was typed. ApplyChanges also calls it to
// throw away a refused edit.
void CDlgAlphaDescEdit::LoadItem()
{
    CMEROeditDoc& doc = Document();
    const int kind = ItemKind();
    const int number = ItemNumber();

    m_description->setEnabled(m_hasDescription);
    m_description->setReadOnly(!m_hasDescription);
    m_storedDescription = CodePageText();
    m_descriptionTyped = false;
    if (m_hasDescription) {
        CSystemDesc description;
        doc.GetItemDescription(kind, number, description);
        m_storedDescription = description.GetText();
        m_description->setText(Editable(m_storedDescription));
        // The changed mark comes from the stored object, so a modification made earlier is still
        // marked when the item is loaded again.
        const CSystemDesc* stored = doc.FindDescObject(number, kind);
        m_description->SetChanged(stored && stored->IsModified(0));
    } else {
        m_description->clear();
        m_description->SetChanged(false);
    }

    std::string resource = GetItemKindName(0, kind) + " - ";
    if (m_hasAlphas) {
        CSystemAlpha alpha;
        doc.GetItemAlpha(0, number, kind, 0, alpha);
        resource += DisplayCodePageText(alpha.GetText(0, CSystemAlpha::kNumberTextSet));
    } else {
        char text[16];
        // Without an alpha the item is named by its number, so 7 reads "007".
        std::snprintf(text, sizeof text, "%03u", unsigned(number));
        resource += text;
    }
    m_resource->setText(QString::fromStdString(DisplaySafeText(resource)));

    for (size_t i = 0; i < m_fields.size(); ++i) {
        const Field& field = m_fields[i];
        const int variant = VariantOf(field.role);
        // Set 1 of an alpha holds the alias and set 0 the ordinary text.
        const int set = field.role == Role::Alias ? 1 : 0;
        CSystemAlpha current;
        CSystemAlpha defaults;
        doc.GetItemAlpha(0, number, kind, variant, current);
        doc.MakeDefaultAlpha(0, kind, variant, number, defaults);
        const int size = EditSize(field);
        m_storedText[i] = current.GetText(size, set);
        m_edits[i]->setText(Editable(m_storedText[i]));
        // Read back from the edit rather than taken from the stored text, because OnAlphaEdited
        // compares what the fields actually hold.
        m_fieldText[i] = m_edits[i]->text().toStdString();
        m_typed[i] = false;
        m_defaults[i]->setText(QString::fromStdString(DisplayCodePageText(TrimRight(defaults.GetText(size, set).RawBytes()))));
        const CSystemAlpha* stored = doc.FindAlphaObject(kind, number, 0, variant);
        m_edits[i]->SetChanged(stored && stored->IsTextChanged(size, set));
    }
}

// Lets related fields follow the one being typed in. A field follows only while it still holds the
// text the edited one had before this change. If the 4 and 6 fields hold "CAM" and the 8 field
// "CAMERA", typing "CAM1" in the first changes the second and leaves the third alone.
void CDlgAlphaDescEdit::OnAlphaEdited(int index)
{
    if (index >= int(m_fields.size()))
        return;
    m_modified = true;
    CAlphaEdit* edited = m_edits[size_t(index)];
    edited->SetChanged(true);
    m_typed[size_t(index)] = true;
    // The old text must be taken before it is overwritten below; it decides which fields still
    // follow.
    const std::string before = m_fieldText[size_t(index)];
    const std::string now = edited->text().toStdString();
    m_fieldText[size_t(index)] = now;
    const Field& source = m_fields[size_t(index)];
    // A lookup name stands alone: it neither passes its text on nor receives any.
    if (source.role == Role::Lookup)
        return;
    // The first (or only) field of a role counts as the smallest size shown.
    const int s = source.ofThree ? source.size : (m_display.allSizes ? 4 : m_display.alphaSize);
    // Each target role is checked against the user's rights, so typing in one field cannot change
    // another that the user may not edit.
    const UserRights& rights = CurrentRights();
    const int table = ResourceTypeToRestrictionTable(ItemKind());
    // Text never passes from an alias to an input alpha.
    const bool inputTargets = m_showInput && rights.IsAlphaEditAllowed(kPortInputAlphaTable) &&
                              source.role != Role::Alias;
    const bool primaryTargets = m_display.allSizes && rights.IsAlphaEditAllowed(table) &&
                                source.role == Role::Primary;
    // Text never passes from an input alpha to an alias.
    const bool aliasTargets = m_showAlias && rights.IsAliasEditAllowed(table) && source.role != Role::Input;

    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (int(i) == index)
            continue;
        const Field& target = m_fields[i];
        bool takes = false;
        switch (target.role) {
        case Role::Input:
            takes = inputTargets && (target.ofThree ? s <= target.size : s <= 4);
            break;
        case Role::Primary:
            // Primary text spreads only to larger sizes. With three sizes shown, typing in the 6
            // field can reach the 8 field but not the 4 field.
            takes = primaryTargets && target.ofThree && target.size > 4 && s < target.size;
            break;
        case Role::Alias:
            takes = aliasTargets && (!target.ofThree || target.size >= s);
            break;
        case Role::Lookup:
            break;
        }
        if (!takes || m_fieldText[i] != before)
            continue;
        m_edits[i]->setText(QString::fromStdString(now));
        // The target's maximum length may have cut the text, so the result is read back instead of
        // storing the typed string.
        m_fieldText[i] = m_edits[i]->text().toStdString();
        m_edits[i]->SetChanged(true);
        // The program's setText raises no edit signal, so the flag is set by hand. Without it
        // StoredFieldText would write back the old bytes.
        m_typed[i] = true;
    }
}

void CDlgAlphaDescEdit::OnDescriptionEdited()
{
    if (!m_hasDescription)
        return;
    m_modified = true;
    m_description->SetChanged(true);
    m_descriptionTyped = true;
}

void CDlgAlphaDescEdit::AfterNavigate()
{
    const int kind = ItemKind();
    const int number = ItemNumber();
    const UserRights& rights = CurrentRights();
    const int table = ResourceTypeToRestrictionTable(kind);
    // Number 0 is not checked against the restriction table. For other numbers a restriction locks
    // every field, whatever rights are held.
    const bool free = number == 0 || !rights.IsItemRestrictedInTable(number, table);
    for (size_t i = 0; i < m_fields.size(); ++i) {
        bool allowed = false;
        switch (m_fields[i].role) {
        case Role::Primary:
        case Role::Lookup: allowed = rights.IsAlphaEditAllowed(table); break;
        case Role::Input:
            // A port's input alphas are governed by a restriction table of their own, not by that
            // of the ports.
            allowed = rights.IsAlphaEditAllowed(kind == 0 ? kPortInputAlphaTable : table);
            break;
        case Role::Alias: allowed = rights.IsAliasEditAllowed(table); break;
        }
        m_edits[i]->SetLocked(!(free && allowed));
    }
    m_description->SetLocked(!(free && rights.IsDescriptionEditAllowed(table)));
}

std::string CDlgAlphaDescEdit::StoredFieldText(int index) const
{
    const size_t i = size_t(index);
    const int size = EditSize(m_fields[i]);
    // Untouched fields return their stored bytes, padded to the field size but not converted
    // through the displayed characters.
    if (!m_typed[i])
        return Padded(m_storedText[i].RawBytes(), size);
    return Padded(StoredBytes(m_edits[i]->text()), size);
}

// Writes all fields of one role into the given text set of the alpha. Sizes without a field keep
// what the alpha already held; mark is handed to SetText with each text.
void CDlgAlphaDescEdit::PutFields(CSystemAlpha& alpha, Role role, int set, bool mark) const
{
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].role != role)
            continue;
        alpha.SetText(StoredFieldText(int(i)), EditSize(m_fields[i]), set, mark ? 1 : 0);
    }
}

// Goes by the typed flags, not by comparing texts, so typing something and restoring it still
// counts as a change.
bool CDlgAlphaDescEdit::AnyAlphaChanged() const
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_typed[i])
            return true;
    return false;
}

// Answers 0 when the edit is done, or the id of the first field when the duplicate check turns it
// down.
int CDlgAlphaDescEdit::ApplyChanges()
{
    CMEROeditDoc& doc = Document();
    ListViewFrame& frame = CurrentListViewFrame();
    const int kind = ItemKind();
    const int number = ItemNumber();

    // An untouched description keeps its stored bytes.
    CSystemDesc newDescription;
    // Built even when the description was not touched, because the duplicate check takes it along
    // with the alphas.
    newDescription.SetText(m_descriptionTyped ? Padded(StoredBytes(m_description->text()), kDescriptionWidth)
                                                      : m_storedDescription.RawBytes());

    if (m_hasAlphas && AnyAlphaChanged()) {
        CSystemAlpha newPrimary;
        CSystemAlpha newInput;
        CSystemAlpha newLookup;
        // Starts from the present alpha so that sizes and sets without a field on screen survive
        // the write.
        doc.GetItemAlpha(0, number, kind, 0, newPrimary);
        PutFields(newPrimary, Role::Primary, 0, true);
        if (kind == 0) {
            doc.GetItemAlpha(0, number, kind, 1, newInput);
            doc.GetItemAlpha(0, number, kind, 2, newLookup);
            if (m_showInput)
                PutFields(newInput, Role::Input, 0, true);
            else
                PutFields(newInput, Role::Primary, 0, false); // a port's input alpha follows its output alpha
            if (m_showLookup)
                PutFields(newLookup, Role::Lookup, 0, true);
        }
        // The alias goes into the primary alpha, in set 1, beside the text written above.
        if (m_showAlias)
            PutFields(newPrimary, Role::Alias, 1, true);

        // The check comes before the undo records and the writes, so a refusal leaves the document
        // as it was. What was typed is dropped by reloading the item.
        if (CurrentPreferences().alphas.PromptOnCreateDuplicate &&
            doc.CheckDuplicateAlphas(&newPrimary, kind == 0 ? &newInput : nullptr,
                                     kind == 0 ? &newLookup : nullptr, &newDescription, kind, number) != 0) {
            LoadItem();
            return kFirstField;
        }

        // The records are made while the document still holds the old alphas, and are grouped so
        // that one undo covers them. A port has three variants, other kinds one.
        auto group = std::make_unique<CUndoObList>();
        const int variants = kind == 0 ? 3 : 1;
        for (int variant = 0; variant < variants; ++variant) {
            CAlphaSpec spec;
            spec.kind = kind;
            spec.number = number;
            spec.variant = variant;
            group->AddTail(std::make_unique<CUndoObject>(doc, spec, nullptr, frame.GetUndoFrame()));
        }
        const CSystemAlpha* fresh[3] = {&newPrimary, &newInput, &newLookup};
        for (int variant = 0; variant < variants; ++variant) {
            CSystemAlpha* stored = doc.FindAlphaObject(kind, number, 0, variant);
            // An alpha that ends up equal is not marked modified, so typing the same text again
            // sets no modification here.
            if (stored && !stored->IsEqual(*fresh[variant])) {
                *stored = *fresh[variant];
                stored->SetModified();
            }
        }
        std::string last;
        // The group is described by its last record, which for a port is the lookup variant.
        group->Records().back()->GetDescription(doc, last);
        group->description = ResourceText(kStrUndoChangesMadeTo) + last;
        frame.PushUndoRecord(std::move(group));
        m_stored = true;
    }

    // The description gets its own undo record outside the alpha group, so changing both leaves
    // two steps to undo.
    if (m_hasDescription && m_descriptionTyped) {
        CDescSpec spec;
        spec.kind = kind;
        spec.number = number;
        frame.PushUndoRecord(std::make_unique<CUndoObject>(doc, spec, nullptr, frame.GetUndoFrame()));
        if (CSystemDesc* stored = doc.FindDescObject(number, kind); stored && stored->GetText() != newDescription.GetText()) {
            *stored = newDescription;
            stored->SetModified();
        }
        m_stored = true;
    }
    return 0;
}

// The refresh does not depend on the result, so it also follows a cancel, and it comes before the
// base class finishes the dialog.
void CDlgAlphaDescEdit::done(int result)
{
    // Every view shows the alphas as they now are, and so does the palette.
    Document().UpdateAllViews(nullptr, 1, 0);
    CurrentListViewFrame().AlphasEdited();
    CEditDialog::done(result);
}
