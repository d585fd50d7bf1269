#pragma once
// The choice of a partial save: which items, alphas and descriptions go into
// a setup file that holds only part of the setup. The choice lives in the
// items themselves as status bit 0x04 (selected); the save turns it into
// the archived bit 0x01 the block writers go by and writes a file whose
// header says partial. The partial-save dialog only shows and edits what
// this class decides.

#include <span>
#include <string>
#include <vector>

#include "platform/CodePage.h"

class CIcomObject;
class CIntercom;
class CMEROeditDoc;
class SetupFileProgress;

// Asked when OK is pressed with nothing selected.
constexpr const char* kEmptyPartialSaveText =
    "You have not selected any items to save.\nCreate an empty file anyway?";

// Choices of the advanced selection: which items to act on.
enum class PartialSaveItems : int {
    All = 0,
    Changed = 1,
    Unchanged = 2,
    Restricted = 3,
    Unrestricted = 4,
    Archived = 5,
    Unarchived = 6,
};

// Choices of the advanced selection: where.
enum class PartialSaveScope : int { AllResources = 0, CurrentType = 1 };

// One row of the "Available" or "Selected" list.
struct PartialSaveRow {
    int number = 0;          // item number, the row key
    CodePageText numberText; // the "#" cell
    CodePageText alphaText;  // the "Alpha" cell
    bool restricted = false; // the current user may not change the item
    bool changed = false;    // the object shown has pending changes
};

// What the end of the choice asks of the link: in ONLINE mode the chosen
// items are read from the intercom before the file is written.
class PartialSaveRequests {
public:
    virtual ~PartialSaveRequests() = default;
    // Marks (or clears) item of kind for requesting; resourceType is the
    // list's type (a kind, or one of the two pseudo types).
    virtual void RequestItemsOfKind(int kind, int resourceType, bool mark, int item) = 0;
    // Starts the progress count again and counts what is pending.
    virtual void ResetProgressCounters() = 0;
    virtual void CountPendingMessages() = 0;
};

class CPartialSaveSelection {
public:
    // The list starts on the keypanels.
    static constexpr int kFirstType = 35;

    CPartialSaveSelection(CMEROeditDoc& doc, const CIntercom& icom);

    // Clears every selection, then selects every item with pending changes
    // and every item of the file last read or written (archived).
    void Preselect();

    // The list's type: an item kind, or kResourceKindAlphas /
    // kResourceKindDescriptions with the kind whose alphas or descriptions
    // are listed.
    void SetType(int type, int kind);
    int Type() const { return m_type; }
    int Kind() const { return m_kind; }
    bool IsPseudoType() const;
    // The kind whose items are walked (the second kind for the pseudo types).
    int WalkKind() const;
    int ItemCount() const;

    // The object whose selected bit decides the item's list: the item, its
    // alpha (main set) or its description. Null when there is none.
    CIcomObject* TestObject(int number) const;
    bool IsSelected(int number) const;
    // Rows of one list (selected: the "Selected" list) in item order.
    std::vector<PartialSaveRow> Rows(bool selected, int alphaSize) const;
    // Whether the current user may not change the item of the list's kind.
    bool IsRestrictedForUser(int number) const;

    // Add (on) or Remove: the item, its description, or its alpha; for a
    // port's alpha both stored port alpha sets, and the lookup set when the
    // intercom uses it.
    void SetSelected(std::span<const int> numbers, bool on);
    // The advanced selection over the current type or every kind.
    void ApplyAdvanced(PartialSaveItems items, PartialSaveScope scope, bool on);

    // Whether any item, alpha or description of a listed type is selected;
    // with requests, hands each item's selected state to the link first.
    bool CollectSelection(PartialSaveRequests* requests) const;
    // The dialog's OK: 1 (IDOK) to save, 2 (IDCANCEL) when nothing is
    // selected and the user does not want an empty file.
    int Finish(PartialSaveRequests* requests) const;

private:
    // Every object of the list's type for item number, as Add and Remove
    // act on them.
    std::vector<CIcomObject*> ObjectsOf(int type, int kind, int number) const;
    bool UsesLookupAlphas() const;

    CMEROeditDoc& m_doc;
    const CIntercom& m_icom;
    int m_type = kFirstType;
    int m_kind = 0;
};

// Makes the selected items, and only they, the ones the block writers
// store (the archived ones).
void MarkPartialSaveItemsArchived(CMEROeditDoc& doc);

// The save of a chosen subset: the selected items become the archived ones
// (and only they), then the file is written with a partial header through
// the setup-file writer. Results as the write: 1 done, 0 the user chose
// not to save, 2 or 3 failed.
int SavePartialSetupFile(const std::string& path, CMEROeditDoc& doc, int writeFlag, bool keepBackup,
                         SetupFileProgress* progress = nullptr);
