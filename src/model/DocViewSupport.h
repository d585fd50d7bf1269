#pragma once
// What the document's view support fills: item lists, item combos, matrix
// choosers and the assignment menu. The GUI implements these over its list
// control, combo boxes and pop-up menu; the document decides the entries.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/CodePage.h"

// Marks a list row the current user may not change (its first character).
constexpr char kRestrictedRowMark = '\x08';
// Entry states of an item combo.
constexpr int kComboStateRestricted = 2;
constexpr int kComboStateRestrictedAlt = 4;
// The alpha sort mode that keeps the item order.
constexpr int kAlphaSortByNumber = 3;

// Doubles every "&" so a menu shows the text as it stands.
std::string EscapeAmpersands(std::string_view text);
// Alphas and descriptions come from the intercom or a file: a control
// character would shift a tab-separated row's cells or set a cell's marker,
// so each is shown as "?". For display only; the stored bytes stay.
std::string DisplaySafeText(std::string_view text);
// A text the operator may write in any character of the text code page
// (descriptions, screen-saver lines): as DisplaySafeText, as UTF-8 to show.
std::string DisplayCodePageText(std::string_view bytes);
std::string DisplayCodePageText(const CodePageText& text);

// A list control (rows carry their item number as key).
class ItemListSink {
public:
    virtual ~ItemListSink() = default;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void DeleteAllRows() = 0;
    // Cells separated by tabs; position and key are the item number (1-based).
    virtual int InsertRow(std::string_view text, int position) = 0;
};

// An item combo box.
class ItemComboSink {
public:
    virtual ~ItemComboSink() = default;
    virtual void SetRedraw(bool on) = 0;
    // Empties the entries and the remembered items.
    virtual void ResetContent() = 0;
    virtual void Reserve(int entries) = 0;
    // position -1 appends; state 0, kComboStateRestricted or kComboStateRestrictedAlt.
    virtual int AddEntry(int position, uint32_t data, std::string_view text, int state) = 0;
    // Keeps an item known under its number without listing it (an item still
    // at its default alpha while those are suppressed).
    virtual void RememberItem(uint32_t number) = 0;
    // Listed entries only.
    virtual int GetCount() const = 0;
    // Sorts the listed entries by text and repaints.
    virtual void SortByText() = 0;
};

// A trunked-matrix chooser: an extended combo with images or a plain one.
class MatrixComboSink {
public:
    virtual ~MatrixComboSink() = default;
    virtual void SetRedraw(bool on) = 0;
    virtual void ResetContent() = 0;
    virtual int GetCount() const = 0;
    virtual std::string GetText(int index) const = 0;
    // Inserts before index (-1 at the end); image -1 for none.
    virtual int InsertEntry(int index, std::string_view text, int image, uint32_t data) = 0;
    // Adds an entry that the combo places by its own sorting.
    virtual int AddSorted(std::string_view text, uint32_t data) = 0;
};

// Screen rectangle the assignment menu must not cover.
struct MenuRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The pop-up menu of assignments (owned by the window the GUI chose).
class MenuSink {
public:
    virtual ~MenuSink() = default;
    virtual void CreatePopup() = 0;
    virtual void AppendItem(int commandId, std::string_view text, bool grayed) = 0;
    virtual void AppendSeparator() = 0;
    // Tracks the menu at (x, y) with the right button too and answers the
    // chosen command id, 0 for none.
    virtual int Track(int x, int y, const MenuRect& exclusion) = 0;
    virtual void Destroy() = 0;
};
