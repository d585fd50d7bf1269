#pragma once
// A place in the user interface: which view, the item it shows and the
// selection in it. Each view kind keeps one; the navigation history and
// undo records keep copies so that the user can be brought back there.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/BitArray.h"
#include "icom/KeyAssn.h"

class CContext {
public:
    CContext() = default;
    // A copy keeps the place and the selected assignment (key B); the
    // assignment-selected flag, the views' block, key A and the selection
    // stay at their defaults.
    CContext(const CContext& other);
    // Assignment takes the place and key B only; the rest stays.
    CContext& operator=(const CContext& other);

    // Same place: view kind, kind, item, second item and sub-index equal.
    bool IsSamePlace(const CContext& other) const;
    // The place as the history prompts name it ("Party Line #3"); kindName
    // gives the long name of an item kind.
    std::string GetCaption(const std::function<std::string(int kind)>& kindName) const;

    int32_t viewKind = 0;
    int32_t kind = 0;     // item kind or page the view shows
    int32_t item = 0;     // item number
    int32_t item2 = 1;    // second item number
    int32_t word5 = 0;    // view-defined
    int32_t subIndex = -1; // a row or key within the item
    int32_t word7 = 0;    // view-defined
    int32_t flags = 1;
    int32_t word9 = 0;    // view-defined
    int32_t assnSelected = 0; // a view sets it on its own context when an assignment is selected
    int32_t word11 = 0;   // view-defined
    std::array<uint8_t, 16> block{}; // view-defined
    KeyAssn keyA = KeyAssn::Empty();
    KeyAssn keyB = KeyAssn::Empty(); // the selected key assignment
    CBitArray selection;

private:
    void CopyPlace(const CContext& other);
};
