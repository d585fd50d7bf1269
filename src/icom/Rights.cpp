/*
 * Maps item kinds, assignment classes, features and restriction tables to right names and numbers,
 * and builds the derived permission tests of UserRights on those maps. A question usually starts
 * from a kind, which ResourceTypeToRestrictionTable turns into a table; the table's row then gives
 * a right number or name, and the virtual tests of the installed rights object decide. Assignment
 * tests also consult CIntercom::Current(), so their answer depends on the intercom as well as on
 * the user. The rights object is a program-wide pointer that SetCurrentRights swaps; while it is
 * null, CurrentRights answers with an instance that withholds nothing.
 */
#include "icom/Rights.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <unordered_map>

#include "platform/BitArray.h"
#include "icom/KeyAssn.h"
#include "icom/Intercom.h"

namespace {

// The feature table; a feature's number is its position.
const char* const kFeatureNames[kFeatureCount] = {
    "SF.NULL.Assign", "SF.AC.Assign", "SF.DIM.Assign", "SF.AF.Assign", "SF.AL.Assign",
    "SF.AR.Assign", "SF.AM.Assign", "SF.AT.Assign", "SF.PPL.Assign", "SF.PPLI.Assign",
    "Port.XPT.Force.Inhibit", "Port.XPT.Gains", "Port.PL.Gains", "Port.Analog.Gains",
    "Icom.Config", "Icom.Comm", "Icom.Comm.Advanced", "App.Prefs.Startup", "App.Prefs.Alpha",
    "App.Prefs.Logging", "App.Prefs.General", "App.Prefs.Advanced", "App.Firmware.Download",
    "App.First.Birthday", "Clear.Comm.Errors", "Clear.Message.Counters", "Clear.Bad.Cut.Status",
    "Clear.Key.Closures", "Clear.Trunk.Assigns", "KP.Screen.Saver", "KP.Menu.Passwords",
    "KP.Alphas", "KP.Aliases", "KP.Descriptions", "KP.Local.Scroll", "KP.Trunk.Scroll",
    "KP.MEROedit.Scroll", "KP.DMT102.Scroll", "KP.Latch.Disables", "KP.Key.Restricts",
    "KP.Talk.Assigns", "KP.Listen.Assigns", "KP.Keypanel.Type", "KP.Setup.Page.Map",
    "KP.Setup.Restrict", "KP.IFB.Priority", "KP.Trunk.Priority", "KP.Trunk.IFB.Priority",
    "KP.Poll.Delay", "KP.IFB.Listen.Destination", "KP.Tone.Enable", "KP.Keypanel.Privacy",
    "KP.BHV.Dialout.Restrict", "KP.Port.Is.BHV", "KP.Port.Is.Active.Device", "KP.Key.States",
    "PL.Alphas", "PL.Aliases", "PL.Descriptions", "PL.Local.Scroll", "PL.Trunk.Scroll",
    "PL.MEROedit.Scroll", "PL.Local.Tally", "PL.Trunk.Tally", "PL.Membership", "IFB.Alphas",
    "IFB.Aliases", "IFB.Descriptions", "IFB.Local.Scroll", "IFB.Trunk.Scroll",
    "IFB.MEROedit.Scroll", "IFB.Input", "IFB.Output", "IFB.Dim", "IFB.Listen.Source",
    "IFB.Tone.Override", "IFBSL.Alphas", "IFBSL.Aliases", "IFBSL.Descriptions",
    "IFBSL.Local.Scroll", "IFBSL.Trunk.Scroll", "IFBSL.MEROedit.Scroll", "IFBSL.Membership",
    "SL.Alphas", "SL.Aliases", "SL.Descriptions", "SL.Local.Scroll", "SL.Trunk.Scroll",
    "SL.MEROedit.Scroll", "SL.Relays", "SL.Membership", "RY.Alphas", "RY.Aliases",
    "RY.Descriptions", "RY.Local.Scroll", "RY.Trunk.Scroll", "RY.MEROedit.Scroll", "RY.Input",
    "RY.Output", "ISO.Alphas", "ISO.Aliases", "ISO.Descriptions", "ISO.Local.Scroll",
    "ISO.Trunk.Scroll", "ISO.MEROedit.Scroll", "ISO.Self", "ISO.Output", "GRP.Alphas",
    "GRP.Aliases", "GRP.Descriptions", "GRP.Local.Scroll", "GRP.Trunk.Scroll",
    "GRP.MEROedit.Scroll", "GRP.Merge.Flag", "GRP.PA.Flag", "GRP.PA.Port", "GRP.2nd.Call.Flag",
    "GRP.2nd.Call.Tally", "GRP.Membership", "AGRP.Alphas", "AGRP.Aliases", "AGRP.Descriptions",
    "AGRP.Local.Scroll", "AGRP.Trunk.Scroll", "AGRP.MEROedit.Scroll", "AGRP.Membership",
    "AD.Alphas", "AD.Aliases", "AD.Descriptions", "AD.Local.Scroll", "AD.Trunk.Scroll",
    "AD.MEROedit.Scroll", "AD.Number", "UR.Alphas", "UR.Aliases", "UR.Descriptions",
    "UR.Local.Scroll", "UR.Trunk.Scroll", "UR.MEROedit.Scroll", "DMT.RWS.Assigns",
    "DMT.RWS.Mode.Enable", "DMT.RWS.Setup.Page", "DMT.PLV.Assigns", "DMT.PLV.Mode.Enable",
    "DMT.PLV.Setup.Page", "DMT.Trim.Assigns", "DMT.Trim.Mode.Enable", "DMT.Trim.Setup.Page",
    "RWS.Key.Assigns", "RWS.Key.Restricts", "RWS.Setup.Restricts", "RWS.Setup.Page.Map",
    "DI.Descriptions", "DI.Definition", "DIM.Descriptions", "DIM.Gain", "DIM.Name",
    "DIM.Membership", "Menus.All", "KP.Busy.Signal.Mode", "KP.Busy.Override", "KP.CWW.Mode",
    "KP.Headset.Transfer", "Trunk.Assign", "UPL.Definition", "Icom.Memory.View", "Icom.Comm.Stats",
    "Icom.Comm.Trace", "KP.Default.View", "Icom.Logging.State", "App.Context.Help",
    "LUMO.Config.View", "LUMO.Config.Edit", "LUMO.Statistics.View", "Icom.Debug.Terminal",
    "App.Customize.Toolbars", "KP.Key.Labels", "Clear.Trunk.Ports", "App.Search.And.Replace",
    "KP.Do.Not.Interrupt", "KP.Vox.Settings", "Icom.Passwords", "App.Prefs.Restrictions",
    "App.Prefs.Maintenance", "KP.Input.Alphas", "KP.Alphas", "IO.Descriptions", "RWS.Descriptions",
    "MFL.Key.Assigns", "MFL.Key.Restricts", "MFL.Setup.Restricts", "MFL.Setup.Page.Map",
    "GPIO.Configuration", "KP.PGM.Listen.Source",
};

// Resource rights by number: the edit rights of tables 0..17, then the
// assign rights.
const char* const kResourceRightNames[kResourceRights] = {
    "KP.Edit",   "PL.Edit",   "IFB.Edit",   "IFBSL.Edit", "SL.Edit",  "RY.Edit",  "ISO.Edit",
    "DI.Edit",   "GRP.Edit",  "AGRP.Edit",  "AD.Edit",    "UR.Edit",  "UPL.Edit", "DIM.Edit",
    "DMT.Edit",  "RWS.Edit",  "MFL.Edit",   "IO.Edit",    "KP.Assign", "PL.Assign", "IFB.Assign",
    "IFBSL.Assign", "SL.Assign", "RY.Assign", "ISO.Assign", "GRP.Assign", "AD.Assign", "UR.Assign",
};

// The rights that govern one restriction table. The position of a row in kTables is its table
// number, so rows may not be reordered or dropped without changing ResourceTypeToRestrictionTable
// and the constants in the header. A right number of -1 or a null name means the table has no such
// right.
struct TableRights {
    int editRight;
    int assignRight;
    const char* alpha;
    const char* alias;
    const char* description;
    // The index is also the bit number in the mask of GetResourceAccessMask. Only table 0 fills
    // the fourth entry.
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

// Bounds check shared by the table accessors below; they turn its nullptr into nullptr or -1, so a
// bad table number reads like a table without that right.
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
// Not owned: nothing here deletes the object, so whoever installs one must keep it alive while it
// is installed or a reference from CurrentRights is still in use.
std::atomic<UserRights*> g_rights{nullptr};

} // namespace

// The result is always a valid row number 0..19, since unknown kinds fall to table 19, which has
// no rights of its own. Kinds and tables are numbered differently and must not be interchanged:
// kind 3 belongs to table 4, while table 3 belongs to kind 14.
int ResourceTypeToRestrictionTable(int kind)
{
    switch (kind) {
    // All these kinds share the "KP" rights of table 0. GetResourceAccessMask and
    // AlphaViewCommandOfKind still tell kind 0 from the others.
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
    // Table 18 has an alpha right but no edit or assign right, so item tests on kind 10 go by the
    // enabled and loaded state alone.
    case 10: return 18;
    default: return kNoRestrictionTable;
    }
}

const char* AlphaRightName(int table) { return Row(table) ? Row(table)->alpha : nullptr; }
const char* AliasRightName(int table) { return Row(table) ? Row(table)->alias : nullptr; }
const char* DescriptionRightName(int table) { return Row(table) ? Row(table)->description : nullptr; }
// The result is a number for IsItemRestricted and ResourceRightName, not a table: table 2 gives
// edit right 2, "IFB.Edit", and assign right 20, "IFB.Assign".
int EditRightOfTable(int table) { return Row(table) ? Row(table)->editRight : -1; }
int AssignRightOfTable(int table) { return Row(table) ? Row(table)->assignRight : -1; }

const char* AccessRightName(int table, int access)
{
    // The access index is checked before the array is read. A null result can also come from a
    // valid index, as with access 3 of table 1.
    if (!Row(table) || access < 0 || access > 3)
        return nullptr;
    return Row(table)->access[access];
}

const char* FeatureName(int feature)
{
    return feature >= 0 && feature < kFeatureCount ? kFeatureNames[feature] : nullptr;
}

int FindFeature(std::string_view name)
{
    // Built once; the first number of a name wins.
    static const std::unordered_map<std::string_view, int> index = [] {
        // The keys are views of the string literals in kFeatureNames, which live for the whole
        // run, so no text is copied.
        std::unordered_map<std::string_view, int> map;
        // emplace leaves an existing entry alone, so going upwards makes "KP.Alphas", present at
        // 31 and 185, resolve to 31.
        for (int i = 0; i < kFeatureCount; ++i)
            map.emplace(kFeatureNames[i], i);
        return map;
    }();
    auto it = index.find(name);
    return it == index.end() ? -1 : it->second;
}

const char* ResourceRightName(int right)
{
    return right >= 0 && right < kResourceRights ? kResourceRightNames[right] : nullptr;
}

// Goes by kind and not by table: kind 11 shares table 0 with kind 0 but has no command, while
// kinds 41, 47, 55 and 74 share one command although they span tables 14, 15 and 16.
int AlphaViewCommandOfKind(int kind)
{
    switch (kind) {
    case 0: return 32803;
    case 1: return 32797;
    case 2: return 32798;
    case 3: return 32799;
    case 4: return 32800;
    case 5: return 32801;
    case 8: return 32856;
    case 9: return 32891;
    case 12: return 32933;
    case 13: return 32994;
    case 14: return 32998;
    case 32: case 37: return 32871;
    case 33: return 32870;
    case 41: case 47: case 55: case 74: return 33047;
    case 59: return 33045;
    default: return 0;
    }
}

// The command number is ignored, so once rights are loaded this base restricts no command; an
// implementation that withholds single commands has to override it.
bool UserRights::IsCommandRestricted(int) const { return IsEnabled() && !IsLoaded(); }

bool UserRights::IsItemAllowed(int number, int table) const
{
    return number == 0 || !IsItemRestrictedInTable(number, table);
}

bool UserRights::IsItemOfTypeAllowed(int number, int kind) const
{
    return IsItemAllowed(number, ResourceTypeToRestrictionTable(kind));
}

bool UserRights::IsAnyItemAllowed(int count, int table) const
{
    // An empty range has no usable item, so the answer is false even when restrictions are off.
    if (count <= 0)
        return false;
    // Tables without an edit right have no item set to ask for, so the state alone decides, as in
    // IsItemRestrictedInTable.
    const int right = EditRightOfTable(table);
    if (right < 0)
        return !(IsEnabled() && !IsLoaded());
    // One bit per item, bit 0 for item 1; the size of the array tells GetAllowedItems how many
    // items are asked about.
    CBitArray items(count);
    GetAllowedItems(items, right);
    return items.GetCount() > 0;
}

bool UserRights::IsKeyAssignmentRestricted(const KeyAssn& listen, std::span<const KeyAssn> talk) const
{
    // The listen assignment gets no test for being empty; it is judged like any other assignment.
    // IFBs are judged by their assign right here, for listen and talk alike.
    if (IsAssignmentRestricted(listen, false))
        return true;
    // Bounded by both the span and the intercom: with four talk entries and two talk levels, only
    // entries 0 and 1 are judged.
    const size_t levels = std::min<size_t>(talk.size(), CIntercom::Current().talkLevels);
    for (size_t level = 0; level < levels; ++level) {
        // Entries behind the first empty one are not looked at, so a restricted assignment there
        // does not restrict the key.
        if (talk[level] == KeyAssn::Empty())
            return false;
        if (IsAssignmentRestricted(talk[level], false))
            return true;
    }
    return false;
}

bool UserRights::IsViewCommandRestrictedForType(int kind) const
{
    const int command = AlphaViewCommandOfKind(kind);
    // A kind without an alpha view command counts as not restricted, even while restrictions are
    // on and no rights are loaded.
    return command != 0 && IsCommandRestricted(command);
}

bool UserRights::IsItemRestrictedInTable(int number, int table) const
{
    const int right = EditRightOfTable(table);
    if (right >= 0)
        return IsItemRestricted(number, right);
    // Reached for tables 18 and 19 and for table numbers out of range, where the item number plays
    // no part.
    return IsEnabled() && !IsLoaded();
}

bool UserRights::IsAlphaEditAllowed(int table) const
{
    const char* name = AlphaRightName(table);
    // A table without an alpha right refuses the edit even when restrictions are off, because the
    // missing name is tested before IsRightHeld. The alias and description tests below follow the
    // same rule.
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
    // An access the table does not have is refused in every state, restrictions off included.
    if (!row || access < 0 || access > 3 || !row->access[access])
        return false;
    return IsRightHeld(row->access[access]);
}

// Combines the access rights of a kind into bits: 1 local, 2 trunk, 4 program, 8 panel scroll.
// With local and program held but trunk withheld, kind 2 gives 1 + 4 = 5. With every right held,
// kind 0 gives 15 and kind 1 gives 7.
int UserRights::GetResourceAccessMask(int number, int kind) const
{
    const int table = ResourceTypeToRestrictionTable(kind);
    // A restricted item loses all access, whatever the scroll rights say. Number 0 skips the item
    // test and so yields the mask of the kind as a whole.
    if (number != 0 && IsItemRestrictedInTable(number, table))
        return 0;
    int mask = 0;
    for (int access = 0; access < 3; ++access)
        if (IsResourceAccessAllowed(kind, access))
            mask |= 1 << access;
    // Tested by kind because other kinds of table 0 would pass the access test too; kind 11
    // therefore never gets more than 7.
    if (kind == 0 && IsResourceAccessAllowed(0, 3))
        mask |= 0x08;
    return mask;
}

bool UserRights::IsAssignmentRestricted(const KeyAssn& assn, bool judgeIfbByEdit) const
{
    const CIntercom& icom = CIntercom::Current();
    // Must come before the validity test, which checks against the current intercom. For a trunk
    // assignment neither class nor number is looked at.
    if (assn.intercom != 0)
        return !IsRightHeld("Trunk.Assign");
    // Invalid assignments and special functions the intercom lacks count as restricted even when
    // restrictions are off.
    if (!assn.IsValid(icom))
        return true;
    // The range test protects the index into the ten-entry array below. A class 6 number outside
    // 1..10 falls through to table 19, which has no assign right, and ends as restricted.
    if (assn.assnClass == 6 && assn.number >= 1 && assn.number <= 10) {
        if (assn.number == 8 && !icom.HasCapability(44))
            return true;
        if ((assn.number == 9 || assn.number == 10) && !icom.HasCapability(78))
            return true;
        // Function numbers start at 1, the array at 0: number 7 reads entry 6, "SF.DIM.Assign".
        // This order differs from the feature table, where that name is at position 2.
        return !IsRightHeld(kSpecialFunctionRights[assn.number - 1]);
    }
    // With the flag set, an IFB is judged by edit right 2 instead of assign right 20.
    if (assn.assnClass == 2 && judgeIfbByEdit)
        return IsItemRestricted(assn.number, EditRightOfTable(2));
    const int right = AssignRightOfTable(ResourceTypeToRestrictionTable(assn.assnClass));
    // Classes whose table has no assign right cannot be assigned in any state; class 13, for
    // instance, leads to table 9 and -1.
    if (right < 0)
        return true;
    return IsItemRestricted(assn.number, right);
}

// Setting every bit keeps IsAnyItemAllowed true for any positive count.
void NoRestrictions::GetAllowedItems(CBitArray& items, int) const { items.SetAll(true); }

UserRights& CurrentRights()
{
    // The pointer is loaded once, so the null test and the dereference see the same object even if
    // SetCurrentRights runs in between.
    UserRights* r = g_rights.load();
    return r ? *r : g_noRestrictions;
}

// The exchange swaps and fetches the old pointer in one step, so a caller can put it back later.
// nullptr is returned when nothing was installed, not the address of the fallback instance.
UserRights* SetCurrentRights(UserRights* rights) { return g_rights.exchange(rights); }
