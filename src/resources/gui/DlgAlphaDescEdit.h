#pragma once
// "Edit Alpha / Description": the alphas (primary, input, lookup and alias,
// in one size or all three) and the description of one item. Typing in
// one alpha carries the text to the other sizes and to the input and alias
// fields that held the same text; storing warns of duplicate alphas and
// records one undo group for the alphas and one entry for the description.

#include <array>
#include <string>

#include "platform/CodePage.h"
#include "resources/AlphaDisplay.h"
#include "ui/gui/EditDialog.h"

class CAlphaEdit;
class CSystemAlpha;
class QLabel;

class CDlgAlphaDescEdit : public CEditDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 251;
    static constexpr int kFieldCount = 10;
    static constexpr int kFirstField = 2510;
    static constexpr int kFirstDefault = 2551;
    static constexpr int kFirstCaption = 1831;
    static constexpr int kDescriptionWidth = 24;

    enum class Role { Primary, Input, Lookup, Alias };
    struct Field {
        Role role = Role::Primary;
        int size = 4;       // the characters it edits (4, 6 or 8)
        bool ofThree = false; // one of a role's three sizes
    };

    // owner: the alphas view whose rows Next and Prev walk, or none.
    CDlgAlphaDescEdit(CMEROeditDoc& doc, CListView* owner, QWidget* parent = nullptr);

    // Set once the dialog stored anything; never cleared.
    bool HasStored() const { return m_stored; }
    int UsedFieldCount() const { return int(m_fields.size()); }
    const Field& FieldAt(int index) const { return m_fields[size_t(index)]; }
    CAlphaEdit* FieldEdit(int index) const { return m_edits[size_t(index)]; }
    QLabel* FieldCaption(int index) const { return m_captions[size_t(index)]; }
    QLabel* FieldDefault(int index) const { return m_defaults[size_t(index)]; }
    CAlphaEdit* DescriptionEdit() const { return m_description; }
    QLabel* ResourceLabel() const { return m_resource; }

    void LoadItem() override;
    int ApplyChanges() override;
    void AfterNavigate() override;

protected:
    void OnInitDialog() override;
    void done(int result) override;

private:
    void BuildFields();
    void OnAlphaEdited(int index);
    void OnDescriptionEdited();
    int EditSize(const Field& field) const; // the size a field's text is stored at
    int VariantOf(Role role) const;
    // The text a field stores: what was typed, or the stored bytes when the
    // field was not touched (trailing blanks and NULs are not shown).
    std::string StoredFieldText(int index) const;
    void PutFields(CSystemAlpha& alpha, Role role, int set, bool mark) const;
    bool AnyAlphaChanged() const;

    AlphaDisplay m_display;
    bool m_hasAlphas = false;
    bool m_hasDescription = false;
    bool m_showInput = false;
    bool m_showLookup = false;
    bool m_showAlias = false;
    bool m_stored = false;
    std::vector<Field> m_fields;
    std::array<CAlphaEdit*, kFieldCount> m_edits{};
    std::array<QLabel*, kFieldCount> m_captions{};
    std::array<QLabel*, kFieldCount> m_defaults{};
    std::array<std::string, kFieldCount> m_fieldText;    // as shown, before the latest typing
    std::array<CodePageText, kFieldCount> m_storedText;  // the stored bytes loaded, untrimmed
    // Typed (or carried to) since the item was loaded: a store writes these
    // and records undo for them; a field only marked for a change not yet
    // sent keeps its stored bytes and records nothing.
    std::array<bool, kFieldCount> m_typed{};
    bool m_descriptionTyped = false;
    CAlphaEdit* m_description = nullptr;
    QLabel* m_resource = nullptr;
    CodePageText m_storedDescription;
};
