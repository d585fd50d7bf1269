#pragma once
// The current user's rights as data objects, the document, the builders and
// the frame ask them. One program-wide instance answers; without a
// restrictions file in force every right is held ("restrictions not in
// force"). The application's restrictions object (CMEROeditRestrictions)
// replaces it through SetCurrentRights.

#include <span>
#include <string_view>

class CBitArray;
struct KeyAssn;

// Restriction tables 0..19 and resource rights 0..27. Edit rights 0..17 have
// the same numbers as the tables they govern; 18..27 are the assign rights.
constexpr int kRestrictionTables = 20;
constexpr int kResourceRights = 28;
constexpr int kNoRestrictionTable = 19;

// Features are asked for by their number in the fixed feature table.
constexpr int kFeatureCount = 194;
constexpr int kFeatureAppFirstBirthday = 23;
constexpr int kFeatureMenusAll = 158;
constexpr int kFeatureTrunkAssign = 163;
constexpr int kFeatureIcomMemoryView = 165;
constexpr int kFeatureIcomCommStats = 166;
constexpr int kFeatureIcomCommTrace = 167;
constexpr int kFeatureIcomDebugTerminal = 174;

// Name of a feature 0..193, nullptr outside. Two numbers (31 and 185) carry
// the same name, so both always agree.
const char* FeatureName(int feature);
// The first feature of that name, -1 when there is none.
int FindFeature(std::string_view name);
// Name of a resource right 0..27 ("KP.Edit" .. "UR.Assign"), nullptr outside.
const char* ResourceRightName(int right);

// Item kind (or assignment class) -> restriction table 0..19.
int ResourceTypeToRestrictionTable(int kind);

// Names of the per-table rights; nullptr where the table has none.
const char* AlphaRightName(int table);
const char* AliasRightName(int table);
const char* DescriptionRightName(int table);
// Access rights of a table: 0 local, 1 trunk, 2 program, 3 panel scroll.
const char* AccessRightName(int table, int access);
// Edit right (0..17) and assign right (18..27) of a table; -1 for none.
int EditRightOfTable(int table);
int AssignRightOfTable(int table);

// The alpha view command (an entry of the Alphas menu) of an item kind; 0
// for kinds without one.
int AlphaViewCommandOfKind(int kind);

class UserRights {
public:
    virtual ~UserRights() = default;

    // Restrictions in force, and rights loaded for the current user.
    virtual bool IsEnabled() const = 0;
    virtual bool IsLoaded() const = 0;

    // The named-right rule: held when restrictions are off, or when rights are
    // loaded and the right is not withheld; never held when on and not loaded.
    virtual bool IsRightHeld(std::string_view name) const = 0;
    // The same rule for a feature by its number in the feature table.
    virtual bool IsFeatureAllowed(int feature) const = 0;

    // Item tests by resource right 0..27 (item numbers 1-based).
    virtual bool IsItemRestricted(int number, int resourceRight) const = 0;
    // Bit i set for item i + 1 that the user may use; the array keeps its size.
    virtual void GetAllowedItems(CBitArray& items, int resourceRight) const = 0;

    // A main menu command the user may not run. This base answers by state
    // only: nothing restricted when off, everything when on and not loaded.
    virtual bool IsCommandRestricted(int commandId) const;

    // Derived tests, the same for every implementation.
    // Whether the user may not use the assignment (special functions by their
    // own rights, trunk assignments by "Trunk.Assign", other classes by the
    // assign right of their table; IFBs by their edit right when asked).
    bool IsAssignmentRestricted(const KeyAssn& assn, bool judgeIfbByEdit) const;
    // A key whose listen assignment, or one of whose talk assignments up to
    // the intercom's talk levels, is restricted; the talk levels end at the
    // first empty assignment (the null special function).
    bool IsKeyAssignmentRestricted(const KeyAssn& listen, std::span<const KeyAssn> talk) const;
    // Item test by restriction table: tables 0..17 by their edit right;
    // tables 18 and 19 name no item set, so only the on-but-not-loaded state
    // restricts their items.
    bool IsItemRestrictedInTable(int number, int table) const;
    // Item 0 stands for "no item" and is always allowed.
    bool IsItemAllowed(int number, int table) const;
    bool IsItemOfTypeAllowed(int number, int kind) const;
    // Whether any of the items 1..count of the table may be used.
    bool IsAnyItemAllowed(int count, int table) const;
    bool IsAlphaEditAllowed(int table) const;
    bool IsAliasEditAllowed(int table) const;
    bool IsDescriptionEditAllowed(int table) const;
    bool IsResourceAccessAllowed(int kind, int access) const;
    int GetResourceAccessMask(int number, int kind) const;
    // Whether the alpha view of the kind is closed to the user.
    bool IsViewCommandRestrictedForType(int kind) const;
};

// Every right held: the state with no restrictions file in force.
class NoRestrictions : public UserRights {
public:
    bool IsEnabled() const override { return false; }
    bool IsLoaded() const override { return false; }
    bool IsRightHeld(std::string_view) const override { return true; }
    bool IsFeatureAllowed(int) const override { return true; }
    bool IsItemRestricted(int, int) const override { return false; }
    void GetAllowedItems(CBitArray& items, int resourceRight) const override;
};

// The rights in force for the current user (window thread).
UserRights& CurrentRights();
// Installs rights (nullptr restores "no restrictions"); returns the previous.
UserRights* SetCurrentRights(UserRights* rights);

// Shorthands on the current rights.
inline bool IsAppFeatureAllowed(int feature) { return CurrentRights().IsFeatureAllowed(feature); }
inline bool IsCommandRestricted(int commandId) { return CurrentRights().IsCommandRestricted(commandId); }
