#pragma once
// The current user's rights as data objects, the document and the message
// builders ask them. One program-wide instance answers; without a
// restrictions file in force every right is held ("restrictions not in
// force"). The loaded restrictions of a user replace it through
// SetCurrentRights.

#include <string_view>

class CBitArray;
struct KeyAssn;

// Restriction tables 0..19 and resource rights 0..27. Edit rights 0..17 have
// the same numbers as the tables they govern; 18..27 are the assign rights.
constexpr int kRestrictionTables = 20;
constexpr int kResourceRights = 28;
constexpr int kNoRestrictionTable = 19;

// Item kind (or assignment class) -> restriction table 0..19.
int ResourceTypeToRestrictionTable(int kind);

// Names of the per-table rights; nullptr where the table has none.
const char* AlphaRightName(int table);
const char* AliasRightName(int table);
const char* DescriptionRightName(int table);
// Edit right (0..17) and assign right (18..27) of a table; -1 for none.
int EditRightOfTable(int table);
int AssignRightOfTable(int table);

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

    // Derived tests, the same for every implementation.
    // Whether the user may not use the assignment (special functions by their
    // own rights, trunk assignments by "Trunk.Assign", other classes by the
    // assign right of their table).
    bool IsAssignmentRestricted(const KeyAssn& assn, bool judgeIfbByEdit) const;
    // Item test by restriction table: tables 0..17 by their edit right;
    // tables 18 and 19 name no item set, so only the on-but-not-loaded state
    // restricts their items.
    bool IsItemRestrictedInTable(int number, int table) const;
    bool IsAlphaEditAllowed(int table) const;
    bool IsAliasEditAllowed(int table) const;
    bool IsDescriptionEditAllowed(int table) const;
    bool IsResourceAccessAllowed(int kind, int access) const;
    int GetResourceAccessMask(int number, int kind) const;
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
