/*
 * Describes right-click menus as lists of ContextMenuItem values. Each Append member of
 * CContextMenu pushes one finished item at the end, so the order of calls is the order on screen.
 * The free functions write into a menu the caller passes in, using item names from the document, a
 * fixed table of view commands, or scroll flags. Append members store text as given, so names and
 * descriptions are escaped before they get there.
 */
#include "resources/gui/ContextMenu.h"

#include <cstdio>

#include "icom/Intercom.h"
#include "icom/ItemSpec.h"
#include "icom/SystemAlpha.h"
#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "model/SystemDesc.h"
#include "resources/ResourceStrings.h"

namespace {

// NUL counts as a blank here, so a field padded with zero bytes loses its padding. Leading and
// inner blanks stay, and text made only of blanks becomes empty.
std::string TrimRight(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\0'))
        text.pop_back();
    return text;
}

// Texts from the intercom or a file, without their trailing blanks: the code
// page's characters, control characters shown as "?" and every "&" doubled
// so the menu shows them as they stand.
std::string MenuSafe(const CodePageText& stored)
{
    // Trimming must come first: once control characters are shown as "?", trailing NULs and tabs
    // could no longer be told from text. "R&D" followed by two NULs becomes "R&&D".
    return EscapeAmpersands(DisplayCodePageText(TrimRight(stored.RawBytes())));
}

// Commands of the views the navigation items open.
struct NavItem {
    int stringId;
    int command;
    // AlphaItem entries go when the caller sets kNavNoAlphaViews, UnlessCurrent entries when their
    // command is the current one. Always entries ignore both.
    enum Rule { Always, AlphaItem, UnlessCurrent } rule;
};

// The order of the entries is their order in the menu. A kind without a case gives an empty table,
// so nothing is appended for it.
std::vector<NavItem> NavigationTable(int kind)
{
    using R = NavItem::Rule;
    // The flag is tested before the plain switch because a flagged kind would match none of its
    // cases: 0x10001 is masked to 1 and gets the list row command of kind 1.
    if (kind & kNavListRows) {
        switch (kind & 0xFFFF) {
        case 0:
            return {{4203, 20027, R::Always}, {4204, 20028, R::Always}, {4205, 20029, R::Always},
                    {4206, 20030, R::Always}};
        case 1: return {{4160, 20031, R::Always}};
        default: return {};
        }
    }
    switch (kind) {
    case 0:
        // The first entry is Always, so command 32772 stays in the menu even when it is the
        // current command.
        return {{4203, 32772, R::Always}, {4209, 32803, R::AlphaItem}, {4206, 32815, R::UnlessCurrent},
                {4208, 32872, R::UnlessCurrent}, {4161, 32867, R::UnlessCurrent}};
    case 1: return {{4160, 32775, R::UnlessCurrent}, {4159, 32797, R::AlphaItem}};
    case 2:
        return {{4210, 32776, R::UnlessCurrent}, {4214, 32798, R::AlphaItem}, {4211, 32808, R::UnlessCurrent},
                {4212, 32931, R::UnlessCurrent}, {4213, 32932, R::UnlessCurrent}};
    case 3: return {{4157, 32777, R::UnlessCurrent}, {4158, 32799, R::AlphaItem}};
    case 4:
        return {{4168, 32778, R::UnlessCurrent}, {4170, 32800, R::AlphaItem}, {4169, 32780, R::UnlessCurrent},
                {4171, 32870, R::AlphaItem}};
    case 5: return {{4172, 32779, R::UnlessCurrent}, {4173, 32801, R::AlphaItem}};
    case 9:
        return {{4175, 32893, R::UnlessCurrent}, {4176, 32891, R::AlphaItem}, {4174, 32892, R::UnlessCurrent}};
    case 13: return {{5223, 32990, R::UnlessCurrent}, {5224, 32994, R::AlphaItem}};
    case 14: return {{5217, 32988, R::UnlessCurrent}, {5218, 32998, R::AlphaItem}};
    case 32: return {{4216, 32861, R::Always}, {4217, 32871, R::AlphaItem}};
    case 33:
        // The same four entries as for kind 4, with the two pairs swapped.
        return {{4169, 32780, R::UnlessCurrent}, {4171, 32870, R::AlphaItem}, {4168, 32778, R::UnlessCurrent},
                {4170, 32800, R::AlphaItem}};
    default: return {};
    }
}

} // namespace

// ---------------------------------------------------------------- the base

void CContextMenu::AppendItem(const std::string& text, int id, bool checked)
{
    ContextMenuItem item;
    item.text = text;
    item.id = id;
    item.checked = checked;
    m_items.push_back(std::move(item));
}

void CContextMenu::AppendGreyed(const std::string& text, bool checked)
{
    ContextMenuItem item;
    item.text = text;
    item.enabled = false;
    item.checked = checked;
    m_items.push_back(std::move(item));
}

void CContextMenu::AppendSeparator()
{
    ContextMenuItem item;
    item.kind = ContextMenuItem::Kind::Separator;
    m_items.push_back(std::move(item));
}

void CContextMenu::AppendPopup(const std::string& text, const CContextMenu& sub)
{
    ContextMenuItem item;
    item.kind = ContextMenuItem::Kind::Popup;
    item.text = text;
    // Children are held by value, so this copies the whole tree. The sub-menu may be a local that
    // ends before the menu is shown, but items added to it later do not appear.
    item.children = sub.Items();
    m_items.push_back(std::move(item));
}

void CContextMenu::AppendGreyedPopup(const std::string& text)
{
    ContextMenuItem item;
    item.kind = ContextMenuItem::Kind::Popup;
    item.text = text;
    item.enabled = false;
    m_items.push_back(std::move(item));
}

// Searches depth first in menu order, testing a popup before its children, so the first of several
// equal texts wins. The text must match exactly, including "&" and any tab part. The result points
// into the given list and is good only until that list changes.
const ContextMenuItem* FindMenuItem(const std::vector<ContextMenuItem>& items, const std::string& text)
{
    for (const ContextMenuItem& item : items) {
        if (item.kind != ContextMenuItem::Kind::Separator && item.text == text)
            return &item;
        if (const ContextMenuItem* inner = FindMenuItem(item.children, text))
            return inner;
    }
    return nullptr;
}

// ---------------------------------------------------------------- shared operations

void AppendItemInfoLinesText(const CMEROeditDoc& doc, CContextMenu& menu, const std::string& label,
                             int descriptionLabelId, int kind, int number, int matrix, bool noDescription)
{
    const int size = CIntercom::Current().GetAlphaSize();
    CSystemAlpha alpha;
    doc.GetItemAlpha(matrix, number, kind, 0, alpha);
    const std::string alphaText = MenuSafe(alpha.GetText(size, 0));
    const std::string kindName = TrimRight(GetItemKindName(1, kind));
    CodePageText storedMatrixAlpha;
    doc.FormatMatrixAlpha(matrix, storedMatrixAlpha, 0, 0);
    const std::string matrixAlpha = MenuSafe(storedMatrixAlpha);

    char numberText[16];
    // Pads to at least three digits: 7 gives "007" and 1234 stays "1234". Sixteen bytes hold any
    // 32-bit int with its sign.
    std::snprintf(numberText, sizeof numberText, "%.3d", number);
    menu.AppendInfoLine(label + ":\t" + alphaText + " [" + matrixAlpha + ":" + kindName + ":" + numberText + "]");
    // The description is looked up by kind and number alone, so for another matrix it would be
    // that of the local item with the same number.
    if (matrix != 0 || noDescription)
        return;
    CSystemDesc description;
    doc.GetItemDescription(kind, number, description);
    menu.AppendInfoLine(ResourceText(descriptionLabelId) + ":\t" + EscapeAmpersands(DisplayCodePageText(description.GetText())));
}

void AppendItemInfoLines(const CMEROeditDoc& doc, CContextMenu& menu, int labelId, int descriptionLabelId, int kind,
                         int number, int matrix, bool noDescription)
{
    AppendItemInfoLinesText(doc, menu, ResourceText(labelId), descriptionLabelId, kind, number, matrix,
                            noDescription);
}

// The alpha flag travels inside currentCommand, which works because every command in the table is
// below 0x20000. For kind 1, currentCommand 32775 leaves only 32797, while the flag alone leaves
// only 32775.
void AppendNavigationItems(int kind, int currentCommand, CContextMenu& menu)
{
    for (const NavItem& item : NavigationTable(kind)) {
        if (item.rule == NavItem::AlphaItem && (currentCommand & kNavNoAlphaViews))
            continue;
        if (item.rule == NavItem::UnlessCurrent && item.command == currentCommand)
            continue;
        menu.AppendItem(ResourceText(item.stringId), item.command);
    }
}

// Call this once on a fresh menu: nothing clears earlier items, so a second call would append them
// all again.
void CDefaultMenu::BuildMenu()
{
    CreatePopup();
    AppendItem(ResourceText(4162), 57643);
    AppendItem(ResourceText(4163), 57644);
    AppendSeparator();
    AppendItem(ResourceText(5269), 57634);
    AppendItem(ResourceText(5270), 57637);
    AppendSeparator();
    AppendItem(ResourceText(4164), 32877);
    AppendItem(ResourceText(4165), 32878);
    AppendSeparator();
    AppendItem(ResourceText(4166), 32773);
    AppendSeparator();
    AppendItem(ResourceText(4167), 32944);
}

// The three commands must be set before this runs. With all of them 0 the popup counts as created
// but has no items.
void CMemberSelMenu::BuildMenu()
{
    CreatePopup();
    if (allCommand)
        AppendItem(ResourceText(4218), allCommand);
    if (noneCommand)
        AppendItem(ResourceText(4219), noneCommand);
    if (invertCommand)
        AppendItem(ResourceText(4220), invertCommand);
}

void AppendScrollItems(CContextMenu& scrollMenu, bool localFlag, bool trunkFlag, bool programFlag)
{
    constexpr int kCapTrunkInspect = 47;
    const CIntercom& icom = CIntercom::Current();
    scrollMenu.AppendItem(ResourceText(4068), 20046, !localFlag);
    // Without the capability only the local item is offered and the other two flags go unused.
    // Intercoms where isVirn is false get all three items whatever their capabilities.
    if (icom.isVirn && !icom.HasCapability(kCapTrunkInspect))
        return;
    scrollMenu.AppendItem(ResourceText(4069), 20047, !trunkFlag);
    scrollMenu.AppendItem(ResourceText(4070), 20048, !programFlag);
}

void AppendScrollItemsOf(const CMEROeditDoc& doc, CContextMenu& scrollMenu, int kind, int number)
{
    CResSpec spec;
    spec.kind = kind;
    spec.number = number;
    // Other kinds are not asked for a local flag. They pass false, so their local item shows
    // checked; kind 32 is one of them. The trunk and program flags are read for every kind.
    const bool assignable = (kind >= 0 && kind <= 5) || kind == 9 || kind == 13 || kind == 14;
    AppendScrollItems(scrollMenu, assignable && spec.IsLocalScrollFlagSet(doc) != 0,
                      spec.IsTrunkScrollFlagSet(doc) != 0, spec.IsProgramScrollFlagSet(doc) != 0);
}
