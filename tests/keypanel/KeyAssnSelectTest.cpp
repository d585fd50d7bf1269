// The key assignment chooser's rules: which special functions each caller
// is offered, the type-ahead match, the kinds handed back, the categories
// by mode and description, and the text naming a searched assignment.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "KeypanelFixture.h"
#include "icom/Preferences.h"
#include "keypanel/KeyAssnSelect.h"

namespace {

// Tries the function numbers 1 to 12 in ascending order, so one comparison pins the exact set: an
// extra offer fails a case just as a missing one does.
std::vector<int> Offered(const SpecialFunctionOffer& offer)
{
    std::vector<int> numbers;
    for (int n = 1; n <= 12; ++n)
        if (IsSpecialFunctionOffered(n, offer))
            numbers.push_back(n);
    return numbers;
}

} // namespace

class KeyAssnSelectRules : public KeypanelFixture {};

TEST(KeyAssnSelect, SpecialFunctionsOfferedByCaller)
{
    using M = std::vector<int>;
    struct Case {
        const char* name;
        SpecialFunctionOffer offer;
        M numbers;
    };
    // The arguments follow the order of the assignments below. Level and key count from 0, so
    // level 1 means the second talk level and key 1 the second talk key.
    auto make = [](int mode, int slot, KeyAssn slot0, bool talk, int level, int key, bool port0, bool cap44,
                   bool cap78) {
        SpecialFunctionOffer o;
        o.mode = mode;
        o.slot = slot;
        o.slot0 = slot0;
        o.talk = talk;
        o.level = level;
        o.key = key;
        o.levelZeroTalkIsPort = port0;
        o.cap44 = cap44;
        o.cap78 = cap78;
        return o;
    };
    const KeyAssn empty = KeyAssn::Empty();
    const KeyAssn ac{6, 2, 0}, dim{6, 7, 0}, port{0, 3, 0};
    // In mode -2, slot 0 is the search half and slot 1 the replace half, whose offer depends on
    // what is searched for: a port leaves out 2 (AC) and 7 (DIM), while AC or DIM itself leaves
    // nothing but 1. Panel keys stay at {1} even with both capabilities on. For ordinary talk
    // keys, 2 appears on the second key but not the first, and 7 on the second level when the
    // first holds a port. The listen rows also set the port flag and the 78 capability, to show
    // that 7, 9 and 10 stay away from that side.
    const Case cases[] = {
        {"search: all but the empty key", make(-2, 0, empty, true, 0, 0, false, false, false),
         {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"replace: never AC or DIM", make(-2, 1, port, true, 0, 0, false, false, false), {1, 3, 4, 5, 6, 8, 9, 10, 11, 12}},
        {"replace AC: only the empty key", make(-2, 1, ac, true, 0, 0, false, false, false), {1}},
        {"replace DIM: only the empty key", make(-2, 1, dim, true, 0, 0, false, false, false), {1}},
        {"panel key", make(0, 0, empty, true, 0, 0, false, true, true), {1}},
        {"panel IFB key", make(1, 0, empty, true, 0, 0, false, true, true), {1}},
        {"talk key one, level 1", make(-1, 0, empty, true, 0, 0, false, false, false), {1}},
        {"talk key two, level 1", make(-1, 0, empty, true, 0, 1, false, false, false), {1, 2}},
        {"talk level 2 over a port", make(-1, 0, empty, true, 1, 1, true, false, false), {1, 7}},
        {"talk level 2 over a list", make(-1, 0, empty, true, 1, 1, false, false, false), {1}},
        {"talk with party line functions", make(-1, 0, empty, true, 0, 0, false, false, true), {1, 9, 10}},
        {"listen key", make(-1, 0, empty, false, 0, 1, true, false, true), {1, 3, 4, 5, 6, 11, 12}},
        {"listen key with 44", make(-1, 0, empty, false, 0, 1, true, true, true), {1, 3, 4, 5, 6, 8, 11, 12}},
        {"group members", make(-3, 0, empty, true, 0, 0, false, false, false), {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Offered(c.offer), c.numbers);
    }
}

TEST(KeyAssnSelect, TypeAheadIgnoresCaseAndTakesTheFirstRow)
{
    // Three rows begin with "pl" in either case, so the first query shows that the lowest row
    // wins, and "PLA" shows that case is ignored in the rows as well as in the typed text. An
    // empty query matches no row rather than the first one.
    const std::vector<std::string> rows = {"N001", "PL01", "PL02", "pla "};
    EXPECT_EQ(FindTypeAheadRow(rows, "pl"), 1);
    EXPECT_EQ(FindTypeAheadRow(rows, "PLA"), 3);
    EXPECT_EQ(FindTypeAheadRow(rows, "X"), -1);
    EXPECT_EQ(FindTypeAheadRow(rows, ""), -1);
    EXPECT_EQ(FindTypeAheadRow(rows, "PL011"), -1) << "longer than every alpha";
}

TEST(KeyAssnSelect, PhonesAndPortLikeKindsAreHandedBackAsPorts)
{
    // These kinds collapse to class 0, the port class, so a caller storing the result sees an
    // ordinary port. The kinds in the second loop pass through unchanged.
    for (int kind : {61, 34, 38, 39, 76})
        EXPECT_EQ(AssignableClassOf(kind), 0) << kind;
    for (int kind : {1, 2, 6, 14})
        EXPECT_EQ(AssignableClassOf(kind), kind);
}

TEST_F(KeyAssnSelectRules, CategoriesByModeCapabilityAndPhones)
{
    // Walks the category table in its own row order, so comparing with a literal list checks the
    // order of the categories as well as which are offered.
    auto names = [&](const CategoryOffer& offer) {
        std::vector<int> kinds;
        for (int row = 0; row < kAssnCategoryCount; ++row)
            if (IsCategoryOffered(row, offer, doc))
                kinds.push_back(kAssnCategories[size_t(row)].kind);
        return kinds;
    };
    // The slot is left at its default here and set to 1 further down, where Any Assignment
    // disappears: it is something to search for, not something to replace with.
    CategoryOffer search;
    search.mode = AssnSelectMode::SearchReplace;
    const std::vector<int> base = {0, 1, 2, 3, 4, 5, 6};
    std::vector<int> expected = base;
    expected.push_back(kAnyAssignmentKind);
    EXPECT_EQ(names(search), expected) << "no IFB special lists, UPL or phones without their capability";
    search.replaceShown = true;
    EXPECT_EQ(names(search), base) << "Any Assignment only while the replace half is hidden";
    search.replaceShown = false;
    search.slot = 1;
    EXPECT_EQ(names(search), base);

    auto lists = [&](const CategoryOffer& offer, int kind) {
        const std::vector<int> kinds = names(offer);
        return std::count(kinds.begin(), kinds.end(), kind) != 0;
    };
    // A default offer gives the same base list as the replace half. The object is reused from here
    // on, so each changed field stays in force for the checks after it.
    CategoryOffer key;
    EXPECT_EQ(names(key), base);
    key.mode = AssnSelectMode::AddMembers;
    EXPECT_FALSE(lists(key, 6)) << "group members take no functions";
    key.mode = AssnSelectMode::PanelIfbs;
    EXPECT_EQ(names(key), (std::vector<int>{2, 6}));
    key.mode = AssnSelectMode::PanelPorts2;
    EXPECT_EQ(names(key), (std::vector<int>{0, 6}));

    // The capabilities are switched on only now because the checks above expect the base list
    // without them.
    Icom().SetCapability(19, true);
    Icom().SetCapability(75, true);
    key.mode = AssnSelectMode::KeypanelKey;
    key.phoneSupport = true;
    key.anyPhone = false;
    EXPECT_FALSE(lists(key, kPhoneKind)) << "no port is a phone";
    // Phone support alone was not enough one line earlier; the category also needs at least one
    // port that is a phone.
    key.anyPhone = true;
    EXPECT_TRUE(lists(key, kPhoneKind));
    // The expectation follows the document's own item count, so the check holds whether or not the
    // fixture configures any items of kind 14.
    EXPECT_EQ(lists(key, 14), doc.GetItemCount(14, 0) > 0);
    key.matrix = 3;
    EXPECT_TRUE(names(key).empty()) << "an intercom the document does not know offers nothing";
}

TEST_F(KeyAssnSelectRules, SearchTextNamesIntercomClassAndNumber)
{
    SetAlpha(0, 7, "CAM7");
    // The intercom's name is formatted through the document instead of being written out, so the
    // test pins the layout of the text and not the fixture's naming. Port 7 must then read as the
    // alpha, the intercom, the class PP and the number padded to three digits.
    const std::string local = [&] {
        CodePageText text;
        doc.FormatMatrixAlpha(0, text, 0, 0);
        return text.RawBytes();
    }();
    EXPECT_EQ(AssignmentSearchText(doc, Port(7), false), "CAM7 [" + local + ":PP:007]");
    // The last argument decides how an empty key reads: as a wildcard when true, and as a special
    // function, with class SF, when false.
    EXPECT_EQ(AssignmentSearchText(doc, KeyAssn::Empty(), true), "Any Assignment");
    const std::string empty = AssignmentSearchText(doc, KeyAssn::Empty(), false);
    EXPECT_NE(empty.find(":SF:"), std::string::npos) << empty;
    // Kind 12 has no class text of its own and gets UNK, so an unexpected kind still yields a
    // readable line.
    EXPECT_NE(AssignmentSearchText(doc, KeyAssn{12, 1, 0}, false).find(":UNK:"), std::string::npos);
    EXPECT_NE(AssignmentSearchText(doc, KeyAssn{14, 1, 0}, false).find(":IFB SL:"), std::string::npos);
    // An alpha from the intercom with control characters cannot split or mark a cell.
    SetAlpha(0, 8, std::string("A\tB\x11"));
    // The tab and the 0x11 byte each become one question mark, so the text keeps its length. Only
    // the first four characters are compared, since the bracketed part was checked above.
    EXPECT_EQ(AssignmentSearchText(doc, Port(8), false).substr(0, 4), "A?B?");
}
