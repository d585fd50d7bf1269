// Item naming: kind and card names, fill texts, default alphas, matrix
// names, address columns, and the membership and mark queries.

#include <gtest/gtest.h>

#include <string>

#include "NamingDocFixture.h"
#include "devices/PXB16.h"
#include "model/DocNaming.h"
#include "icom/ItemKind.h"
#include "model/Matrix.h"
#include "model/PartyLine.h"
#include "model/SystemDesc.h"
#include "resources/DimTable.h"
#include "resources/IFBSpecialList.h"
#include "resources/SpecialList.h"
#include "resources/UPLStatement.h"
#include "icom/Capabilities.h"

namespace {

// The texts one alpha is expected to give: the number text, then the name at widths of 4, 6 and 8
// characters. The wider ones are padded with blanks or filled to their width, so "PL05" is
// expected as "PL05    " at width 8.
struct AlphaTexts {
    std::string number, a4, a6, a8;
};

// Sets 0 and 1 must both give the same texts, which holds for fills and defaults. Tests of an
// alpha that was given a name read set 0 directly instead.
void ExpectTexts(const CSystemAlpha& alpha, const AlphaTexts& want)
{
    // Set 2 is the number text. It is read with size 0, and its width follows the alpha size of
    // the intercom: "005 " at 4 characters, "005" and five blanks at 8.
    EXPECT_EQ(alpha.GetText(0, 2), want.number);
    for (int set = 0; set < 2; ++set) {
        SCOPED_TRACE(set == 0 ? "alphas" : "aliases");
        EXPECT_EQ(alpha.GetText(4, set), want.a4);
        EXPECT_EQ(alpha.GetText(6, set), want.a6);
        EXPECT_EQ(alpha.GetText(8, set), want.a8);
    }
}

} // namespace

TEST(ItemNames, KindAndCardNames)
{
    // This test has no fixture, so it saves the program-wide description and puts it back itself.
    // Only EXPECT checks are used, so a failed one still reaches the restore at the end; an ASSERT
    // would return first and leave the changed capabilities to later tests.
    const CIntercom saved = CIntercom::Current();
    CIntercom& icom = CIntercom::Current();
    icom = CIntercom();

    struct Case { int kind; const char* longName; const char* shortName; };
    // Kinds 0 and 35 share their names, kind 48 has a short name only, and kinds 8, 10 and 1023
    // must give empty text in both forms.
    const Case cases[] = {
        {0, "Port", "PP"},          {1, "Party Line", "PL"},          {14, "IFB Special List", "IFB SL"},
        {35, "Port", "PP"},         {44, "Special List Function", "SLFN"}, {48, "", "XC"},
        {61, "Phones", "Phones"},   {76, "PGM Listen Sources", "PGMLS"}, {8, "", ""},
        {10, "", ""},               {1023, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(GetItemKindName(0, c.kind), c.longName);
        EXPECT_EQ(GetItemKindName(1, c.kind), c.shortName);
    }

    // The bus expander card takes its name from the capabilities.
    EXPECT_EQ(GetItemKindName(1, ItemKind::BusExpander), "KLA");
    icom.SetCapability(Capability::KLBSystem, true);
    EXPECT_EQ(GetItemKindName(0, ItemKind::BusExpander), "KLB");
    // KLBSystem stays set, so the next check also proves that KLC takes precedence over KLB.
    icom.SetCapability(Capability::KLCSupport, true);
    EXPECT_EQ(GetItemKindName(1, ItemKind::BusExpander), "KLC");

    EXPECT_EQ(GetCardTypeName(1, 1), "VAC-8");
    EXPECT_EQ(GetCardTypeName(5, 0), "LUMO-8");
    EXPECT_EQ(GetCardTypeName(129, 0), "LUMO-IO");
    // Type 9 gives only a dash, and the second argument decides whether byte 6 precedes it. The
    // hex escape in the literal ends at the dash, which is no hex digit.
    EXPECT_EQ(GetCardTypeName(9, 1), "\x06-");
    EXPECT_EQ(GetCardTypeName(9, 0), "-");
    icom.SetCapability(Capability::DalvexIntercom, true);
    EXPECT_EQ(GetCardTypeName(5, 0), "LUMO-C");
    icom = saved;
}

TEST(ItemNames, DefaultAlphas)
{
    // BuildDefaultAlpha() takes the description as an argument, so a local one serves and the
    // program-wide one needs no restore.
    CIntercom icom;
    icom.numPartyLines = 96;
    icom.numIFBs = 64;
    icom.numUPLResources = 120;
    struct Case {
        const char* name;
        int partyLines, matrix, kind, variant, number;
        AlphaTexts want;
    };
    // Local names put letters first and trunked ones digits first, and letters are dropped to keep
    // four characters: "12RY" for item 12, but "150P" for 150. Past 999 the name becomes question
    // marks while the number text still reads "1000". For -5 the name uses 5 and the number text
    // keeps the sign.
    const Case cases[] = {
        {"party line of 96", 96, 0, 1, 0, 5, {"005 ", "PL05", "PL05  ", "PL05    "}},
        {"party line of 120", 120, 0, 1, 0, 5, {"005 ", "P005", "P005  ", "P005    "}},
        {"port", 96, 0, 0, 0, 7, {"007 ", "N007", "N007  ", "N007    "}},
        {"port lookup alpha", 96, 0, 0, 2, 7, {"007 ", "N007", "N007  ", "N007    "}},
        {"trunked GPI output", 96, 3, 4, 0, 12, {"012 ", "12RY", "12RY  ", "12RY    "}},
        {"trunked party line above 99", 96, 3, 1, 0, 150, {"150 ", "150P", "150P  ", "150P    "}},
        {"UPL resource of 120", 96, 0, 9, 0, 120, {"120 ", "U120", "U120  ", "U120    "}},
        {"IFB", 96, 0, 2, 0, 3, {"003 ", "IF03", "IF03  ", "IF03    "}},
        {"IFB special list", 96, 0, 14, 0, 3, {"003 ", "IL03", "IL03  ", "IL03    "}},
        {"above 999", 96, 0, 1, 0, 1000, {"1000", "????", "??????", "????????"}},
        {"number 0", 96, 0, 1, 0, 0, {"000 ", "PL00", "PL00  ", "PL00    "}},
        {"negative number", 96, 0, 1, 0, -5, {"-005", "PL05", "PL05  ", "PL05    "}},
        {"special function 7", 96, 0, 6, 0, 7, {"007 ", "DIM ", "DIM   ", "DIM     "}},
        {"special function 10", 96, 0, 6, 0, 10, {"010 ", "PPLI", "PPLI  ", "PPLI    "}},
        {"special function 1", 96, 0, 6, 0, 1, {"001 ", "----", "------", "--------"}},
        {"kind without a default", 96, 0, 32, 0, 2, {"002 ", "----", "------", "--------"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        icom.numPartyLines = uint16_t(c.partyLines);
        CSystemAlpha alpha;
        // The alpha starts with other text, so a default that failed to replace it would show in
        // the checks.
        alpha.SetText("XXXX", 4, 0, 0, icom);
        BuildDefaultAlpha(icom, c.matrix, c.kind, c.variant, c.number, alpha);
        ExpectTexts(alpha, c.want);
        // A default alpha is never a pending change.
        EXPECT_FALSE(alpha.IsModified(0));
        EXPECT_FALSE(alpha.IsTextChanged(0, 0));
    }

    // The number text takes the alpha size in use.
    icom.alphaSize = 8;
    CSystemAlpha alpha;
    BuildDefaultAlpha(icom, 0, 1, 0, 5, alpha);
    EXPECT_EQ(alpha.GetText(0, 2), "005     ");
}

class DocNaming : public NamingDocFixture {};

TEST_F(DocNaming, ItemCountsOfLocalAndTrunkedMatrices)
{
    Rebuild();
    EXPECT_EQ(doc.GetItemCount(ItemKind::Port, 0), 16);
    EXPECT_EQ(doc.GetItemCount(ItemKind::MTX, 0), 21);
    // The counts below are written for matrix 2, so the test stops here if Rebuild() did not
    // create it.
    ASSERT_NE(doc.GetMatrix(2), nullptr);
    doc.SetItemCount(ItemKind::Port, 40, 2);
    doc.SetItemCount(ItemKind::IFB, 70, 2);
    struct Case { int kind, matrix, count; };
    // Several kinds have no count of their own in a trunked matrix and follow its ports: with 40
    // ports, keypanels and input alphas give 40 and PGM listen sources give 41. MTX is counted for
    // the local matrix only, 21 there and 0 here.
    const Case cases[] = {
        {ItemKind::Port, 2, 40},         {ItemKind::Keypanel, 2, 40},     {ItemKind::PortInputAlphas, 2, 40},
        {ItemKind::IFB, 2, 70},          {ItemKind::PGMListenSources, 2, 41},
        {ItemKind::PartyLineGains, 2, 0}, // no party lines in that matrix
        {ItemKind::SpecialFunction, 2, 0}, {ItemKind::MTX, 2, 0},        {ItemKind::Port, 9, 0},
        {ItemKind::IFB, 99, 0},          // no such matrix
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " in " + std::to_string(c.matrix));
        EXPECT_EQ(doc.GetItemCount(c.kind, c.matrix), c.count);
    }
    // Once the matrix has party lines, the gains count becomes the port count of 40, not the 3 set
    // here.
    doc.SetItemCount(ItemKind::PartyLine, 3, 2);
    EXPECT_EQ(doc.GetItemCount(ItemKind::PartyLineGains, 2), 40);
}

TEST_F(DocNaming, ItemAlphaFillTexts)
{
    Rebuild();
    Name(ItemKind::IFB, 3, "CAM3");
    CSystemAlpha alpha;

    // Two fills keep the cases apart: item 0 means no item and gives dashes with a blank number,
    // while a number past the local count or an unusable kind gives question marks.
    doc.GetItemAlpha(0, 0, ItemKind::IFB, 0, alpha);
    ExpectTexts(alpha, {"    ", "----", "------", "--------"});
    doc.GetItemAlpha(0, 9, ItemKind::IFB, 0, alpha); // 8 IFBs
    ExpectTexts(alpha, {"??? ", "????", "??????", "????????"});
    doc.GetItemAlpha(0, 1, KeyAssn::kClearedClass, 0, alpha);
    ExpectTexts(alpha, {"??? ", "????", "??????", "????????"});
    doc.GetItemAlpha(0, 3, ItemKind::IFB, 0, alpha);
    EXPECT_EQ(alpha.GetText(4, 0), "CAM3");
    // A kind that names items by their port.
    Name(ItemKind::Port, 5, "MIC5");
    doc.GetItemAlpha(0, 5, ItemKind::Keypanel, 0, alpha);
    EXPECT_EQ(alpha.GetText(4, 0), "MIC5");
    // A local item whose kind has no alpha: its number and dashes.
    doc.GetItemAlpha(0, 5, ItemKind::GPIInput, 0, alpha);
    ExpectTexts(alpha, {"005 ", "----", "------", "--------"});

    // An IFB beyond the local count in a trunked matrix: the matrix's alpha
    // when it has one, else the default alpha of the matrix.
    doc.GetItemAlpha(2, 65, ItemKind::IFB, 0, alpha);
    ExpectTexts(alpha, {"065 ", "65IF", "65IF  ", "65IF    "});
    // The count is raised to 70 first, so that IFB 65 lies within matrix 2 when its alpha is
    // created. The alpha must exist before the next line writes through the pointer from
    // GetAlpha().
    doc.SetItemCount(ItemKind::IFB, 70, 2);
    doc.GetMatrix(2)->CreateAlpha(65, ItemKind::IFB);
    doc.GetMatrix(2)->GetAlpha(ItemKind::IFB, 65)->SetText("FAR1", 4, 0, 0);
    doc.GetItemAlpha(2, 65, ItemKind::IFB, 0, alpha);
    EXPECT_EQ(alpha.GetText(4, 0), "FAR1");
}

TEST_F(DocNaming, InputAlphasOnlyWhileInUse)
{
    Rebuild();
    Name(ItemKind::Port, 4, "MAIN");
    Name(ItemKind::Port, 4, "INPT", 1);
    CSystemAlpha alpha;
    // Variant 1 asks for the input alpha, but the main alpha answers until the capability and the
    // option are on. The test switches both on together and does not try either alone.
    doc.GetItemAlpha(0, 4, ItemKind::Port, 1, alpha);
    EXPECT_EQ(alpha.GetText(4, 0), "MAIN");
    Icom().SetCapability(Capability::InputAlphas, true);
    Icom().options |= IntercomOption::UseInputAlphas;
    doc.GetItemAlpha(0, 4, ItemKind::Port, 1, alpha);
    EXPECT_EQ(alpha.GetText(4, 0), "INPT");
}

TEST_F(DocNaming, ItemDescriptions)
{
    Rebuild();
    doc.FindDescObject(2, ItemKind::IFB)->SetText("Studio A feed");
    CSystemDesc desc;
    doc.GetItemDescription(ItemKind::IFB, 2, desc);
    // Descriptions come back 24 characters wide: the 13 characters set above and 11 blanks.
    EXPECT_EQ(desc.GetText(), "Studio A feed           ");
    // Item 0 gives blanks here, not the dashes an alpha would get; number 9, past the 8 IFBs,
    // gives question marks as alphas do.
    doc.GetItemDescription(ItemKind::IFB, 0, desc);
    EXPECT_EQ(desc.GetText(), std::string(24, ' '));
    doc.GetItemDescription(ItemKind::IFB, 9, desc);
    EXPECT_EQ(desc.GetText(), std::string(24, '?'));
    // A kind without descriptions: blank.
    doc.GetItemDescription(ItemKind::SpecialFunction, 2, desc);
    EXPECT_EQ(desc.GetText(), std::string(24, ' '));
}

TEST_F(DocNaming, MatrixNames)
{
    Rebuild();
    CodePageText name;
    doc.FormatMatrixAlpha(3, name, 0, 0);
    EXPECT_EQ(name, "MX03");
    // With 1 as the last argument, matrix 3 gives no text in place of its default "MX03". The same
    // string is passed to each call, so the empty result also proves that old text is cleared.
    doc.FormatMatrixAlpha(3, name, 0, 1);
    EXPECT_EQ(name, "");
    doc.FormatMatrixAlpha(0, name, 0, 1);
    EXPECT_EQ(name, "LOCL");
    doc.FormatMatrixAlpha(21, name, 0, 0); // above maxMatrices
    EXPECT_EQ(name, "");

    doc.m_definedMatrices.SetAt(3, true);
    // Matrices count from 0 and MTX items from 1, so the name of matrix 3 is stored in item 4.
    Name(ItemKind::MTX, 4, "EAST");
    doc.FormatMatrixAlpha(3, name, 0, 0);
    EXPECT_EQ(name, "EAST");
    doc.FormatMatrixAlpha(3, name, 6, 0);
    EXPECT_EQ(name, "EAST  ");

    // A VIRN intercom without trunk inspection names no matrix.
    Icom().isVirn = 1;
    doc.FormatMatrixAlpha(3, name, 0, 0);
    EXPECT_EQ(name, "");
    Icom().SetCapability(Capability::TrunkInspect, true);
    doc.FormatMatrixAlpha(3, name, 0, 0);
    EXPECT_EQ(name, "EAST");
}

TEST_F(DocNaming, KindNameOfAnIOCard)
{
    Rebuild();
    Icom().slotReserved[3] = 1; // card slot 4
    Icom().SetCapability(Capability::KLCSupport, true);
    Icom().SetCapability(Capability::KLBSystem, true);
    // Both capabilities are set, and KLC wins for the reserved slot 4. Slot 5 is not reserved and
    // falls back to the general name.
    EXPECT_EQ(doc.GetItemKindNameEx(KeyAssn{ItemKind::IOCard, 4, 0}), "KLC");
    EXPECT_EQ(doc.GetItemKindNameEx(KeyAssn{ItemKind::IOCard, 5, 0}), "I/O");
    // The card the intercom reported wins.
    doc.m_cardTable[4].cardType = 6;
    EXPECT_EQ(doc.GetItemKindNameEx(KeyAssn{ItemKind::IOCard, 4, 0}), "VAC-16");
    EXPECT_EQ(doc.GetItemKindNameEx(KeyAssn{ItemKind::IOCard, 99, 0}), "I/O");
    EXPECT_EQ(doc.GetItemKindNameEx(KeyAssn{ItemKind::PartyLine, 2, 0}), "PL");
}

TEST_F(DocNaming, AddressColumns)
{
    Rebuild();
    Name(ItemKind::Port, 2, "TALK");
    CIntercom& icom = Icom();
    // Card slot 4 (index 3) serves ports 25 to 32.
    icom.slotChannels[3] = 8;
    for (int c = 0; c < 8; ++c)
        icom.slotChannelPort[3][size_t(c)] = uint16_t(24 + c);
    // Card slot 5 gets no channels, so its port range is expected as a bare dash.
    icom.slotChannels[4] = 0;
    doc.m_cardTable[4].cardType = 1;
    // These entries matter only after several controllers are switched on below. For kind 0,
    // status 1 then reads "Left" and status 2 "Right"; kind 5 reads status 1 as "Right".
    // Controller n uses entry n - 1.
    doc.m_frameStatus[0] = 1;
    doc.m_frameStatus[1] = 2;

    struct Case { const char* name; int number, kind, withSide; const char* want; };
    const Case cases[] = {
        {"master controller without sides", 1, 0, 1, "001\tMC\t"},
        {"card slot", 4, 1, 0, "004\t025 - 032\tVAC-8\t"},
        {"empty card slot", 5, 1, 0, "005\t - \t\x06-\t"},
        {"port", 2, 2, 0, "002 \tTALK\t"},
        {"panel", 3, 3, 0, "003\tRWS\t"},
        {"panel of either family", 3, 10, 0, "003\tRWS / DMT\t"},
        {"trunk master", 2, 8, 0, "002\tTM\t"},
        {"disabled PXB-16", 1, 9, 0, "001\t\t"},
        {"single frame", 3, 12, 0, "003\t\t"},
        {"anything else", 7, 4, 0, "007\t????\t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text starts with a column of its own to prove that FormatItemAddress() appends and
        // does not replace.
        std::string out = "x\t";
        doc.FormatItemAddress(c.number, c.kind, out, c.withSide, 1);
        EXPECT_EQ(out, std::string("x\t") + c.want);
    }
    std::string out;
    // With 0 as the last argument only the address column is written, without ports or card name.
    doc.FormatItemAddress(4, 1, out, 0, 0);
    EXPECT_EQ(out, "004\t");

    // Several controllers: the side comes from the frame status entry.
    icom.SetCapability(1, true);
    const Case sides[] = {
        {"left controller", 1, 0, 1, "001\tLeft\t"},
        {"same side, other kind", 1, 5, 1, "001\tRight\t"},
        {"right controller", 2, 0, 1, "002\tRight\t"},
        {"unknown side", 3, 0, 1, "003\t?\t"},
        {"without sides", 1, 0, 0, "001\tn/a\t"},
    };
    for (const Case& c : sides) {
        SCOPED_TRACE(c.name);
        out.clear();
        doc.FormatItemAddress(c.number, c.kind, out, c.withSide, 1);
        EXPECT_EQ(out, c.want);
    }

    // Two frames: slots and panels by frame.
    icom.numFrames = 2;
    icom.SetCapability(Capability::SlaveRWSS, true);
    // Numbers run on across frames. Card slot 20 is expected as slot 3 of frame 2, an offset of
    // 17. Panels and kind 12 go two to a frame, so number 3 is the first of frame 2 and number 4
    // the second.
    const Case frames[] = {
        {"card slot in frame 1", 4, 1, 0, "1 : 004\t"},
        {"card slot in frame 2", 20, 1, 0, "2 : 003\t"},
        {"panel in frame 2", 3, 3, 0, "2 : 01\t"},
        {"kind 12, odd", 3, 12, 0, "2 : 1\t"},
        {"kind 12, even", 4, 12, 0, "2 : 2\t"},
    };
    // Runs after the frame count is set and before the cases that split card slots by frame.
    icom.RecalcSlotLayout();
    for (const Case& c : frames) {
        SCOPED_TRACE(c.name);
        out.clear();
        doc.FormatItemAddress(c.number, c.kind, out, 0, 0);
        EXPECT_EQ(out, c.want);
    }
}

TEST_F(DocNaming, EnabledPXB16ShowsItsAddress)
{
    Rebuild();
    // Byte 0 enables the unit and bytes 1 to 4 are the address, shown in this order with dots.
    // Without such a record the address column stays empty, as the disabled case in AddressColumns
    // expects.
    const uint8_t record[8] = {1, 192, 168, 1, 20, 0, 0, 0};
    ASSERT_EQ(doc.m_pxb16s.Get(2)->Decode(record, 0, ItemKind::PXB16, 2, 0, 0, Icom()), 1);
    std::string out;
    doc.FormatItemAddress(2, 9, out, 0, 1);
    EXPECT_EQ(out, "002\t192.168.1.20\t");
}

TEST_F(DocNaming, MembershipQueries)
{
    Rebuild();
    // The second argument picks the set: 1 makes port 5 a local member, 0 makes port 6 a trunk
    // member. The last one marks the change, so only port 5 reads as changed.
    doc.m_partyLines.Get(2)->SetMember(5, 1, 1, 1);
    doc.m_partyLines.Get(2)->SetMember(6, 0, 1, 0);
    // The bit sets count from 0, so bit 6 is member 7. Membership and its change mark are separate
    // sets and both have to be written; SetMember() on the other lists takes the member number
    // itself.
    doc.m_specialLists.Get(3)->members.SetAt(6, true);
    doc.m_specialLists.Get(3)->membersChanged.SetAt(6, true);
    doc.m_ifbSpecialLists.Get(1)->SetMember(4, 1, 0);
    doc.m_dimTables.Get(4)->SetMember(9, 1, 1);

    struct Case { const char* name; int list, member, kind, trunk, member_, changed; };
    const Case cases[] = {
        {"party line, local", 2, 5, 1, 0, 1, 1},
        {"party line, trunk set", 2, 5, 1, 1, 0, 1},
        {"party line trunk member", 2, 6, 1, 1, 1, 0},
        {"special list", 3, 7, 3, 0, 1, 1},
        {"IFB special list", 1, 4, 14, 0, 1, 0},
        {"DIM table", 4, 9, 32, 0, 1, 1},
        {"not a member", 4, 8, 32, 0, 0, 0},
        {"IFB is no list kind", 2, 5, 2, 0, 0, 0},
        {"list beyond the array", 50, 5, 1, 0, 0, 0},
        {"member beyond the set", 3, 5000, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(doc.IsMember(c.list, c.member, c.kind, c.trunk), c.member_);
        // The list and the member are in the opposite order to IsMember(); both are plain
        // integers, so a swap would compile.
        EXPECT_EQ(doc.IsMemberChanged(c.member, c.list, c.kind), c.changed);
    }
    EXPECT_EQ(doc.IsSpecialListMember(3, 7), 1);
    EXPECT_EQ(doc.IsIFBSpecialListMemberChanged(1, 4), 0);
    EXPECT_EQ(doc.IsDimTableMemberChanged(4, 9), 1);
    EXPECT_EQ(doc.IsPartyLineMemberChanged(2, 5), 1);
    // Looks through the special lists for the member: 7 was put in list 3, and 8 in none.
    EXPECT_EQ(doc.IsInAnySpecialList(7), 1);
    EXPECT_EQ(doc.IsInAnySpecialList(8), 0);
}

TEST_F(DocNaming, MatrixAndStatementMarks)
{
    Rebuild();
    // This set is indexed by the matrix number itself, unlike the statement marks below, where bit
    // 2 belongs to statement 3.
    doc.m_definedMatrices.SetAt(4, true);
    EXPECT_EQ(doc.IsMatrixDefined(4), 1);
    EXPECT_EQ(doc.IsMatrixDefined(5), 0);
    doc.m_definedMatrices.SetAt(21, true);
    EXPECT_EQ(doc.IsMatrixDefined(21), 0); // above maxMatrices

    // Each query reads its own set: IsUPLStatementBitSet() the duplicate marks,
    // IsUPLStatementBitSetB() the states. Statement 0 would map to bit -1 and must give 0.
    doc.m_uplDuplicateMarks.SetAt(2, true);
    doc.m_uplStatementStates.SetAt(4, true);
    EXPECT_EQ(doc.IsUPLStatementBitSet(3), 1);
    EXPECT_EQ(doc.IsUPLStatementBitSetB(3), 0);
    EXPECT_EQ(doc.IsUPLStatementBitSet(5), 0);
    EXPECT_EQ(doc.IsUPLStatementBitSetB(5), 1);
    EXPECT_EQ(doc.IsUPLStatementBitSet(9), 0);
    EXPECT_EQ(doc.IsUPLStatementBitSetB(0), 0);
}

TEST_F(DocNaming, DimNameAndStatementText)
{
    Rebuild();
    EXPECT_EQ(doc.GetDimTableName(2), "Dim 02  ");
    EXPECT_EQ(doc.GetDimTableName(5), "");
    doc.m_uplStatements.Get(3)->comment = "Tally on air" + std::string(20, ' ');
    // The leading character proves that the comment is appended. Statement 9 then has to leave the
    // text as it was.
    std::string text = ">";
    doc.GetUPLStatementText(3, text);
    EXPECT_EQ(text, ">Tally on air" + std::string(20, ' '));
    doc.GetUPLStatementText(9, text);
    EXPECT_EQ(text, ">Tally on air" + std::string(20, ' '));
}

TEST_F(DocNaming, DuplicateUPLStatements)
{
    Rebuild();
    // Makes statement n an enabled one that asserts a relay. The other output bytes are cleared,
    // so statements set up here differ in their outputs only by the relay: 2 and 5 clash on relay
    // 4, and 6 stands alone on relay 5.
    const auto drive = [&](int n, uint16_t relay) {
        CUPLStatement* s = doc.m_uplStatements.Get(n);
        s->enabled = 1;
        s->output.type = UPLOutputType::AssertGPIOutput;
        s->output.data = {};
        s->output.data[1] = uint8_t(relay);
    };
    drive(2, 4);
    drive(5, 4);
    drive(6, 5);

    int number = 0;
    // When a statement is passed, number is an output and receives that statement's own number, 5,
    // not the 2 it clashes with.
    EXPECT_EQ(doc.FindDuplicateUPLStatement(doc.m_uplStatements.Get(5), number), 1);
    EXPECT_EQ(number, 5);
    // With a null statement, number is an input that picks the statement to check. Numbers 0 and
    // 40, tried at the end, find nothing and give 0.
    number = 6;
    EXPECT_EQ(doc.FindDuplicateUPLStatement(nullptr, number), 0);
    number = 2;
    EXPECT_EQ(doc.FindDuplicateUPLStatement(nullptr, number), 1);
    // A disabled statement conflicts with nothing, but learns its number.
    doc.m_uplStatements.Get(5)->enabled = 0;
    number = 0;
    EXPECT_EQ(doc.FindDuplicateUPLStatement(doc.m_uplStatements.Get(5), number), 0);
    EXPECT_EQ(number, 5);
    number = 0;
    EXPECT_EQ(doc.FindDuplicateUPLStatement(nullptr, number), 0);
    number = 40;
    EXPECT_EQ(doc.FindDuplicateUPLStatement(nullptr, number), 0);
}

TEST_F(DocNaming, InhibitOneCrosspoint)
{
    Rebuild();
    // Input 3 to output 7.
    doc.SetXptInhibited(1, 7, 3);
    EXPECT_EQ(doc.IsXptInhibited(7, 3), 1);
    EXPECT_EQ(doc.IsXptInhibited(3, 7), 0);
    EXPECT_EQ(doc.IsXptChanged(7, 3), 1);
    // The intercom's release does not undo the pending inhibit, nor does its force.
    doc.ReleaseXpt(0, 7, 3);
    EXPECT_EQ(doc.IsXptInhibited(7, 3), 1);

    // A value from the intercom is taken where nothing is pending.
    doc.SetXptInhibited(0, 8, 3);
    EXPECT_EQ(doc.IsXptInhibited(8, 3), 1);
    EXPECT_EQ(doc.IsXptChanged(8, 3), 0);
    // Forced crosspoints give way to the inhibit.
    doc.SetXptForced(1, 9, 3);
    doc.SetXptInhibited(1, 9, 3);
    EXPECT_EQ(doc.IsXptForced(9, 3), 0);
    EXPECT_EQ(doc.IsXptInhibited(9, 3), 1);
    // Ports outside the intercom are left alone.
    doc.SetXptInhibited(1, 17, 3);
    doc.SetXptInhibited(1, 3, 0);
    EXPECT_EQ(doc.IsXptInhibited(17, 3), 0);
}
