/*
 * Answers what a user may do, by turning a resource type into a restriction table and the table
 * into the number or name of a right. ResourceTypeToRestrictionTable picks the row, small lookup
 * functions read one column of it, and the UserRights queries pass the result to IsItemRestricted
 * or IsRightHeld. Where a table has no matching right the lookup gives -1 or null, and the query
 * decides without asking for one. CurrentRights returns the object to ask, a shared fallback when
 * none has been set.
 */
#include "prefs/Rights.h"

#include <atomic>

#include "model/BitArray.h"
#include "model/KeyAssn.h"
#include "setup/Intercom.h"

namespace {

struct TableRights {
    // Right numbers for IsItemRestricted; -1 means that the table has no such right.
    int editRight;
    int assignRight;
    const char* alpha;
    const char* alias;
    const char* description;
    // The index is also the bit number in GetResourceAccessMask: local 1, trunk 2, program 4,
    // panel scroll 8.
    const char* access[4]; // local, trunk, program, panel scroll
};

// One row per restriction table 0..19.
const TableRights kTables[kRestrictionTables] = {
    {0, 18, "KP.Alphas", "KP.Aliases", "KP.Descriptions",
     {"KP.Local.Scroll", "KP.Trunk.Scroll", "KP.MEROedit.Scroll", "KP.DMT102.Scroll"}},
    {1, 19, "PL.Alphas", "PL.Aliases", "PL.Descriptions",
     {"PL.Local.Scroll", "PL.Trunk.Scroll", "PL.MEROedit.Scroll", nullptr}},
    {2, 20, "IFB.Alphas", "IFB.Aliases", "IFB.Descriptions",
     {"IFB.Local.Scroll", "IFB.Trunk.Scroll", "IFB.MEROedit.Scroll", nullptr}},
    {3, 21, "IFBSL.Alphas", "IFBSL.Aliases", "IFBSL.Descriptions",
     {"IFBSL.Local.Scroll", "IFBSL.Trunk.Scroll", "IFBSL.MEROedit.Scroll", nullptr}},
    {4, 22, "SL.Alphas", "SL.Aliases", "SL.Descriptions",
     {"SL.Local.Scroll", "SL.Trunk.Scroll", "SL.MEROedit.Scroll", nullptr}},
    {5, 23, "RY.Alphas", "RY.Aliases", "RY.Descriptions",
     {"RY.Local.Scroll", "RY.Trunk.Scroll", "RY.MEROedit.Scroll", nullptr}},
    {6, 24, "ISO.Alphas", "ISO.Aliases", "ISO.Descriptions",
     {"ISO.Local.Scroll", "ISO.Trunk.Scroll", "ISO.MEROedit.Scroll", nullptr}},
    {7, -1, nullptr, nullptr, "DI.Descriptions", {nullptr, nullptr, nullptr, nullptr}},
    {8, 25, "GRP.Alphas", "GRP.Aliases", "GRP.Descriptions",
     {"GRP.Local.Scroll", "GRP.Trunk.Scroll", "GRP.MEROedit.Scroll", nullptr}},
    {9, -1, "AGRP.Alphas", "AGRP.Aliases", "AGRP.Descriptions",
     {"AGRP.Local.Scroll", "AGRP.Trunk.Scroll", "AGRP.MEROedit.Scroll", nullptr}},
    {10, 26, "AD.Alphas", "AD.Aliases", "AD.Descriptions",
     {"AD.Local.Scroll", "AD.Trunk.Scroll", "AD.MEROedit.Scroll", nullptr}},
    {11, 27, "UR.Alphas", "UR.Aliases", "UR.Descriptions",
     {"UR.Local.Scroll", "UR.Trunk.Scroll", "UR.MEROedit.Scroll", nullptr}},
    {12, -1, nullptr, nullptr, nullptr, {nullptr, nullptr, nullptr, nullptr}},
    {13, -1, nullptr, nullptr, "DIM.Descriptions", {nullptr, nullptr, nullptr, nullptr}},
    {14, -1, nullptr, nullptr, nullptr, {nullptr, nullptr, nullptr, nullptr}},
    {15, -1, nullptr, nullptr, "RWS.Descriptions", {nullptr, nullptr, nullptr, nullptr}},
    {16, -1, nullptr, nullptr, nullptr, {nullptr, nullptr, nullptr, nullptr}},
    {17, -1, nullptr, nullptr, "IO.Descriptions", {nullptr, nullptr, nullptr, nullptr}},
    {-1, -1, "KP.Input.Alphas", nullptr, nullptr, {nullptr, nullptr, nullptr, nullptr}},
    {-1, -1, nullptr, nullptr, nullptr, {nullptr, nullptr, nullptr, nullptr}},
};

const TableRights* Row(int table)
{
    return table >= 0 && table < kRestrictionTables ? &kTables[table] : nullptr;
}

// Special functions 1..10 and the right that allows assigning each.
const char* const kSpecialFunctionRights[10] = {
    "SF.NULL.Assign", "SF.AC.Assign", "SF.AF.Assign", "SF.AL.Assign", "SF.AR.Assign",
    "SF.AM.Assign",   "SF.DIM.Assign", "SF.AT.Assign", "SF.PPL.Assign", "SF.PPLI.Assign",
};

NoRestrictions g_noRestrictions;
std::atomic<UserRights*> g_rights{nullptr};

} // namespace

int ResourceTypeToRestrictionTable(int kind)
{
    switch (kind) {
    case 0: case 11: case 34: case 35: case 36: case 38: case 39: case 40: case 43: return 0;
    case 1: return 1;
    case 2: return 2;
    case 14: return 3;
    case 3: case 44: return 4;
    case 4: return 5;
    case 5: return 6;
    case 33: return 7;
    case 8: return 8;
    case 13: return 9;
    case 12: return 10;
    case 9: return 11;
    case 42: return 12;
    case 32: case 37: return 13;
    case 41: return 14;
    case 47: case 55: return 15;
    case 74: return 16;
    case 59: return 17;
    case 10: return 18;
    default: return kNoRestrictionTable;
    }
}

const char* AlphaRightName(int table) { return Row(table) ? Row(table)->alpha : nullptr; }
const char* AliasRightName(int table) { return Row(table) ? Row(table)->alias : nullptr; }
const char* DescriptionRightName(int table) { return Row(table) ? Row(table)->description : nullptr; }
int EditRightOfTable(int table) { return Row(table) ? Row(table)->editRight : -1; }
int AssignRightOfTable(int table) { return Row(table) ? Row(table)->assignRight : -1; }

bool UserRights::IsItemRestrictedInTable(int number, int table) const
{
    const int right = EditRightOfTable(table);
    // Without an edit right there is no item list to ask, so the answer is the same for every
    // number: restricted only while rights are enabled but not loaded.
    if (right >= 0)
        return IsItemRestricted(number, right);
    return IsEnabled() && !IsLoaded();
}

bool UserRights::IsAlphaEditAllowed(int table) const
{
    const char* name = AlphaRightName(table);
    // A table without a name for this right answers false, whichever rights object is asked.
    return name && IsRightHeld(name);
}

bool UserRights::IsAliasEditAllowed(int table) const
{
    const char* name = AliasRightName(table);
    return name && IsRightHeld(name);
}

bool UserRights::IsDescriptionEditAllowed(int table) const
{
    const char* name = DescriptionRightName(table);
    return name && IsRightHeld(name);
}

bool UserRights::IsResourceAccessAllowed(int kind, int access) const
{
    const TableRights* row = Row(ResourceTypeToRestrictionTable(kind));
    if (!row || access < 0 || access > 3 || !row->access[access])
        return false;
    return IsRightHeld(row->access[access]);
}

int UserRights::GetResourceAccessMask(int number, int kind) const
{
    const int table = ResourceTypeToRestrictionTable(kind);
    // Number 0 skips the item test and gives the mask for the type as a whole. With only local and
    // program access held the mask is 1 + 4 = 5.
    if (number != 0 && IsItemRestrictedInTable(number, table))
        return 0;
    int mask = 0;
    for (int access = 0; access < 3; ++access)
        if (IsResourceAccessAllowed(kind, access))
            mask |= 1 << access;
    // Types such as 11 and 34 share table 0, but only type 0 gets this bit.
    if (kind == 0 && IsResourceAccessAllowed(0, 3))
        mask |= 0x08;
    return mask;
}

bool UserRights::IsAssignmentRestricted(const KeyAssn& assn, bool judgeIfbByEdit) const
{
    const CIntercom& icom = CIntercom::Current();
    // Comes first because IsValid judges against the current intercom; an assignment with a
    // nonzero intercom is decided by the single trunk right, whatever its number.
    if (assn.intercom != 0)
        return !IsRightHeld("Trunk.Assign");
    if (!assn.IsValid(icom))
        return true;
    if (assn.assnClass == 6 && assn.number >= 1 && assn.number <= 10) {
        // The capability tests come before the right, so a missing capability restricts even a
        // user who holds it. Number n uses entry n - 1, so 8 needs SF.AT.Assign.
        if (assn.number == 8 && !icom.HasCapability(44))
            return true;
        if ((assn.number == 9 || assn.number == 10) && !icom.HasCapability(78))
            return true;
        return !IsRightHeld(kSpecialFunctionRights[assn.number - 1]);
    }
    if (assn.assnClass == 2 && judgeIfbByEdit)
        return IsItemRestricted(assn.number, EditRightOfTable(2));
    const int right = AssignRightOfTable(ResourceTypeToRestrictionTable(assn.assnClass));
    // No assign right means that the assignment is refused: class 13 leads to table 9, whose
    // assign right is -1. Class 1 leads to right 19 and is judged by its item number.
    if (right < 0)
        return true;
    return IsItemRestricted(assn.number, right);
}

void NoRestrictions::GetAllowedItems(CBitArray& items, int) const { items.SetAll(true); }

UserRights& CurrentRights()
{
    // Loaded once, so that the test and the use see the same pointer even if another thread
    // exchanges it in between.
    UserRights* r = g_rights.load();
    return r ? *r : g_noRestrictions;
}

// Deletes nothing: the previous pointer goes back to the caller, and that object must stay alive
// while a reference from CurrentRights is still in use. Passing null brings the fallback back.
UserRights* SetCurrentRights(UserRights* rights) { return g_rights.exchange(rights); }
