/*
 * Builds the scroll cells by testing flag bits, where a set bit gives the negative marker, with
 * texts looked up in a table registered at static initialization.
 */
#include "resources/ScrollCells.h"

#include "ui/ListModelCore.h"
#include "ui/UiStrings.h"

namespace {

constexpr int kStrYes = 4690;
constexpr int kStrNo = 4691;
constexpr int kStrScroll[] = {4692, 4693, 4694};

const StringEntry kScrollCellStrings[] = {
    {kStrYes, "Yes"}, {kStrNo, "No"}, {kStrScroll[0], "LC"}, {kStrScroll[1], "TK"}, {kStrScroll[2], "QV"},
};
const StringTableRegistration kScrollCellStringsAtStartUp(kScrollCellStrings);

std::string Text(int id)
{
    return StringText(id);
}

} // namespace

std::string ScrollFlagCells(uint8_t scrollFlags, bool singleBox)
{
    std::string text;
    if (singleBox) {
        // Bit 0 alone decides the single cell; the other flags have no say.
        const bool off = scrollFlags & 1;
        text += char(off ? ListMarker::Negative : ListMarker::Positive);
        text += Text(off ? kStrNo : kStrYes);
        text += '\t';
        return text;
    }
    for (int bit = 0; bit < 3; ++bit) {
        // Bit n pairs with kStrScroll[n]: flags 5 (binary 101) give LC and QV the negative marker
        // and TK the positive one.
        text += char((scrollFlags >> bit) & 1 ? ListMarker::Negative : ListMarker::Positive);
        text += Text(kStrScroll[bit]);
        text += '\t';
    }
    return text;
}
