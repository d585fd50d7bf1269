/*
 * Describes the message codes of the intercom link in one table and answers lookups in it. Small
 * helpers turn each row into an entry of one direction, BuildCatalogue gathers the rows by subject
 * and sorts them by code, and Catalogue keeps the result for the rest of the program. The code
 * lookup, the name lookup and the whole-table view all go through Catalogue, so whichever is
 * called first builds the table. ExtendedCodeOf stands apart: it reads a short list of its own,
 * whose pairs have to agree with the wire codes written in the rows.
 */
#include "comm/MsgCatalogue.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

using D = MsgDirection;
using S = MsgSender;

// Request layouts of the range requests.
#define R16 "first - 1 (16), count (16)"
// These macros are bare string literals, so a row that writes R8 ": IFB ports" gets one joined
// text, "first - 1 (8), count (8): IFB ports". The number in brackets is a field width in bits.
// The login and password rows differ: their (25) counts bytes, as two such fields make up 50
// bytes. With 8-bit fields the first item can be at most 256, sent as 255.
#define R8 "first - 1 (8), count (8)"
// Names a list and then a range of its members. Members 33 to 64 of list 3 are asked for with the
// values 2, 32 and 32: both positions are 0-based, the count is not.
#define L8 "list - 1 (8), first member - 1 (16), count (16)"
// Differs from L8 only in the width of the list field. List 300 is sent as 299, which no longer
// fits in one byte, so the two layouts can't be swapped between a base code and its extended form.
#define L16 "list - 1 (16), first member - 1 (16), count (16)"
// There is no count field here: a request with this layout asks for a single item, so reading ten
// items takes ten requests.
#define S16 "item - 1 (16)"
// The one-byte form of the layout above, used by the base DIM table requests 76 and 89. Their
// extended forms 155 and 163 use S16.
#define S8 "item - 1 (8)"
// The second field packs two values into 16 bits. A matrix value of 2 with first item 33 gives 2 *
// 4096 + 32 = 8224, or 0x2020. The low 12 bits end at 4095, so item 4096 is the highest one a
// request can start from; a larger one would spill into the matrix bits.
#define STATUS "sub-type (8), matrix in the top 4 bits and first - 1 in the low 12 (16), count (16)"

// Makes an entry for a message of the link and session handling. This is the one helper that sets
// the sender, because these codes can come from the intercom, from both ends or from the system;
// entries made by the other helpers keep the sender that MsgCatalogueEntry gives them.
MsgCatalogueEntry Link(int code, const char* name, S sender, const char* payload)
{
    // The first four fields are filled by position: code, name, direction, payload. The other
    // helpers rely on the same order, so a field inserted among these four in MsgCatalogueEntry
    // would shift the values in all of them.
    MsgCatalogueEntry e{code, name, D::Link, payload};
    e.sender = sender;
    return e;
}

// Makes an entry for a request that belongs to a control slot. The handled argument has no
// default, so each row has to state it; SetClock and ChangePassword, for example, pass false. The
// wire code comes last and may be left out.
MsgCatalogueEntry Control(int slot, int code, const char* name, const char* payload, bool handled, int wire = -1)
{
    MsgCatalogueEntry e{code, name, D::Control, payload};
    // A slot number does not identify one row. Slot 1 holds both 40 and 228, and slot 12 both 92
    // and 229, in each case a request and its extended form. Numbers may also be absent, as 7 is,
    // and QueryAssignmentPorts passes -1 because it has no slot. Code that searches by slot must
    // allow for all three cases.
    e.controlSlot = slot;
    e.replyHandled = handled;
    // Stays -1 unless the row names a second code. Row 40 names 228 and row 92 names 229; these
    // two pairs are recorded only here, since kExtendedCodes does not list them.
    e.wireCode = wire;
    return e;
}

// Makes an entry for a request that reads data. Both trailing arguments are plain ints matched by
// position, so a row that has a wire code but no matching write must still pass -1 first: rows 113
// and 196 do this to name 165 and 272. Without that -1 the wire code would be stored as the paired
// write, and the compiler would accept it.
MsgCatalogueEntry Query(int code, const char* name, const char* payload, int write = -1, int wire = -1)
{
    MsgCatalogueEntry e{code, name, D::Request, payload};
    // The code of the write that sends the same data, or -1 where the table has none, as for
    // QueryKeyStates. Two queries may name the same write: 181 and 182 both give 183, and 78 and
    // 202 both give 79.
    e.pairedCode = write;
    // For a base request this is the code of its extended form, such as 139 for 13. The extended
    // row itself leaves it at -1, so following wire codes ends after one step.
    e.wireCode = wire;
    return e;
}

// Makes an entry for a message that changes data. It mirrors Query, but the fourth argument now
// names the query that reads the data back. Swapping the two helpers by mistake still compiles and
// leaves an entry with the wrong direction.
MsgCatalogueEntry Write(int code, const char* name, const char* payload, int query = -1, int wire = -1)
{
    MsgCatalogueEntry e{code, name, D::Write, payload};
    // Pairs are not always mutual. Write 79 names query 78, although query 202 also points at 79,
    // so going from 202 to its write and back ends at 78. The live changes 72 and 254 and the bulk
    // session writes carry -1; trims are read back through the pair 71 and 73.
    e.pairedCode = query;
    // Base and extended forms pair within their own kind: 14 goes with 13 and names 140 as its
    // wire code, while 140 goes with 139. A new extended write therefore needs its own query row
    // as well as this link from the base row.
    e.wireCode = wire;
    return e;
}

// Makes an entry for a code that the program uses for itself. Unlike in the other helpers the wire
// code has no default, because such a message can only travel under another code. For 1027 this is
// plain from the size: the code field on the wire has 10 bits and ends at 1023.
MsgCatalogueEntry Internal(int code, const char* name, const char* payload, int wire, int slot = -1)
{
    MsgCatalogueEntry e{code, name, D::Internal, payload};
    // Several internal codes may share one wire code. The four alias stages 280 to 283 all give 51
    // and differ in the text size they stand for, so the wire code alone does not lead back to the
    // internal one.
    e.wireCode = wire;
    e.controlSlot = slot;
    // Derived from the slot rather than passed in. RefreshItemAlphas has slot 5 and gets true; the
    // alias stages keep the default slot -1 and get false. Slot 0 counts as a real slot, hence the
    // comparison with >= 0.
    e.replyHandled = slot >= 0;
    return e;
}

// Gathers every row and returns them in code order. It builds a new vector on each call, so
// callers go through Catalogue, which calls it once and keeps the result.
std::vector<MsgCatalogueEntry> BuildCatalogue()
{
    // Rows stand in groups by subject, and a new one may go anywhere, since the sort below settles
    // the final order. A code must appear only once: the lookup returns a single entry, and
    // std::sort does not keep equal codes in the order they were written, so which of two rows
    // would be found is not fixed. The payload texts are descriptions for a reader; nothing here
    // parses them or lays out bytes from them, so a changed layout has to be changed in the text
    // by hand.
    std::vector<MsgCatalogueEntry> t = {
        // ---- link and session ----
        Link(0, "RawByte", S::System,
             "not framed: one raw byte, 173 or 158 to connect and poll, 26 to disconnect (serial and USB links)"),
        Link(1, "Hello", S::Intercom, "hello, layout 0"),
        Link(171, "HelloExtended", S::Intercom, "hello, layout 1"),
        Link(46, "RequestExclusiveControl", S::Both, "none; a refusal (NAK) opens the retry dialog"),
        Link(4, "BeginDownload", S::Both, "none; starts the bulk session"),
        Link(3, "CommitChanges", S::Both, "none; commits the sent changes"),
        Link(56, "QueryCommitResult", S::Both, "none; the reply's byte: 0 or 1 done, 3 still busy, else failed"),
        Link(47, "ReleaseExclusiveControl", S::Both, "none; ends the bulk session"),
        Link(217, "TerminalText", S::Both, "0, then the typed characters"),
        Link(218, "LinkIdentity", S::Both, "none; the link id travels in the header (0xFFFF refused, 0xFFFE standby)"),
        Link(219, "LinkByte", S::Both, "the single byte of code 0, framed, on network links"),

        // ---- control slots ----
        Control(0, 93, "QueryCapabilities", "none", true),
        Control(1, 40, "QuerySystemConfiguration", "none", true, 228),
        Control(1, 228, "QuerySystemConfigurationExt", "none", true),
        Control(2, 91, "QueryFrameStatus", "0, frame (16)", true),
        Control(3, 96, "QueryGainTable", "none", true),
        Control(4, 98, "QueryPriorityRanges", "none", true),
        Internal(1027, "RefreshItemAlphas",
                 "alpha request for 32 items: matrix (8), kind in the top 4 bits and first - 1 in the low 12 (16), "
                 "32 (16)",
                 9, 5),
        Control(6, 132, "SetServerState", "1 byte", true),
        Control(8, 105, "QueryCrosspointInspection", "input (16), output (16)", true),
        Control(12, 92, "QuerySizeTest", "flag, proposed configuration record (78 bytes)", true, 229),
        Control(12, 229, "QuerySizeTestExt", "flag, proposed configuration record, extended form (134 bytes)", true),
        Control(13, 70, "QueryLogMessages", "1 byte", true),
        Control(14, 69, "SetClock", "6 bytes, local date and time: year - 1900, month, day, hour, minute, second",
                false),
        Control(15, 68, "SetLoggingMode", "1 byte (0 off, 1 file, 2 serial port)", false),
        Control(16, 67, "QueryLoggingMode", "none", true),
        Control(17, 134, "SetAuxPorts", "7 bytes: 0, 2, 3, baud and protocol of auxiliary ports 0 and 1", true),
        Control(18, 133, "QueryAuxPorts", "0, 2", true),
        Control(19, 80, "FirstBirthday", "none", false),
        Control(20, 170, "QueryUPLStatementList", "0 (16), statement count (16)", true),
        Control(21, 197, "QueryAllPortStatus", "0 (16), port count (16)", true),
        Control(22, 198, "QueryTrunkRoute", "route (16)", true),
        Control(23, 199, "QueryTrunkedIntercoms", "matrix count + 1 (16)", true),
        Control(24, 104, "SetKeyState", "5 bytes: port - 1 (16), key, one byte per state (value << 1 | present)",
                true),
        Control(25, 201, "QueryModifyResult", "none", true),
        Control(26, 220, "QueryNetworkConfiguration", "none", true),
        Control(27, 221, "SetNetworkConfiguration",
                "31 bytes: controllers to set, then per controller DHCP flag, address, mask, gateway (32 each) "
                "and a kept 16-bit value",
                true),
        Control(29, 230, "QueryStatusSummary", "none", true),
        Control(30, 258, "QueryAuthenticationTable", "none", true),
        Control(31, 259, "SetAuthenticationTable", "encoded table", true),
        Control(32, 260, "ChangePassword", "50 bytes: user name (25), scrambled password (25)", false),
        Control(33, 257, "Login", "1 or 51 bytes: flag, then user name (25) and scrambled password (25)", true),
        Control(34, 261, "QueryConnectedUsers", "none", true),
        Control(35, 262, "QuerySNMPSettings", "none", true),
        Control(36, 263, "SetSNMPSettings", "encoded settings block", true),
        Control(37, 273, "QueryLoggingConfiguration", "none", true),
        Control(38, 274, "SetLoggingConfiguration", "target byte, IPv4 address (32)", true),
        Control(-1, 41, "QueryAssignmentPorts", "0 (16), port count (16), the packed 3-byte assignment searched for",
                true),

        // ---- data pairs ----
        Query(5, "QueryIFBPriority", R16 ": port IFB priority (4 bits)", 6),
        Write(6, "SetIFBPriority", "port IFB priority (4 bits)", 5),
        Query(52, "QueryTrunkPriority", R16 ": port trunk priority", 53),
        Write(53, "SetTrunkPriority", "port trunk priority", 52),
        Query(54, "QueryTrunkIFBPriority", R16 ": port trunk IFB priority", 55),
        Write(55, "SetTrunkIFBPriority", "port trunk IFB priority", 54),
        Query(7, "QuerySetupPageMap", R16 ": setup page shown on each of the 4 panel positions", 8),
        Write(8, "SetSetupPageMap", "setup page shown on each of the 4 panel positions", 7),
        Query(9, "QueryAlphas",
              "matrix (8), kind in the top 4 bits and first - 1 in the low 12 (16), size selector in the top 4 "
              "bits and count below (16): alphas of any kind",
              10),
        Write(10, "SetAlphas", "alphas of any kind", 9),
        Query(50, "QueryAliasAlphas", "as QueryAlphas: alternative (alias) alphas", 51),
        Write(51, "SetAliasAlphas", "alternative (alias) alphas", 50),
        Query(78, "QueryDescriptions", "kind (8), first - 1 (16), count (16): 24-character descriptions", 79, 202),
        Query(202, "QueryDescriptionsExt", "as QueryDescriptions", 79),
        Write(79, "SetDescriptions", "24-character descriptions", 78),
        Query(11, "QueryGPIOutputs", R8 ": GPI output (relay) input and output ports", 12, 137),
        Write(12, "SetGPIOutputs", "GPI output (relay) input and output ports", 11, 138),
        Query(137, "QueryGPIOutputsExt", R16 ": GPI output (relay) input and output ports", 138),
        Write(138, "SetGPIOutputsExt", "GPI output (relay) input and output ports, two-byte numbers", 137),
        Query(13, "QueryIFBs", R8 ": IFB ports", 14, 139),
        Write(14, "SetIFBs", "IFB ports", 13, 140),
        Query(139, "QueryIFBsExt", R16 ": IFB ports", 140),
        Write(140, "SetIFBsExt", "IFB ports, two-byte numbers", 139),
        Query(15, "QueryISOOutputs", R8 ": ISO output port", 16, 141),
        Write(16, "SetISOOutputs", "ISO output port", 15, 142),
        Query(141, "QueryISOOutputsExt", R16 ": ISO output port", 142),
        Write(142, "SetISOOutputsExt", "ISO output port, two-byte numbers", 141),
        Query(59, "QueryISOSelf", R8 ": ISO self option", 60, 149),
        Write(60, "SetISOSelf", "ISO self option", 59, 150),
        Query(149, "QueryISOSelfExt", R16 ": ISO self option", 150),
        Write(150, "SetISOSelfExt", "ISO self option, two-byte numbers", 149),
        Query(17, "QueryPartyLineMembers", L8 ": party line local and trunk membership", 18, 143),
        Write(18, "SetPartyLineMembers", "party line local and trunk membership", 17, 144),
        Query(143, "QueryPartyLineMembersExt", L16 ": party line local and trunk membership", 144),
        Write(144, "SetPartyLineMembersExt", "party line local and trunk membership, two-byte numbers", 143),
        Query(113, "QueryDynamicPartyLineMembers", L8 ": party line members joined at run time", -1, 165),
        Query(165, "QueryDynamicPartyLineMembersExt", L16 ": party line members joined at run time"),
        Query(19, "QuerySpecialListMembers", L8 ": special list members", 20, 145),
        Write(20, "SetSpecialListMembers", "special list members", 19, 146),
        Query(145, "QuerySpecialListMembersExt", L16 ": special list members", 146),
        Write(146, "SetSpecialListMembersExt", "special list members, two-byte numbers", 145),
        Query(57, "QuerySpecialListFunctions",
              "list - 1 (8), first entry - 1 (8), count (8): special list function assignments", 58, 147),
        Write(58, "SetSpecialListFunctions", "special list function assignments", 57, 148),
        Query(147, "QuerySpecialListFunctionsExt",
              "list - 1 (16), first entry - 1 (8), count (8): special list function assignments", 148),
        Write(148, "SetSpecialListFunctionsExt", "special list function assignments, two-byte numbers", 147),
        Query(65, "QueryGPIInputs", R8 ": GPI input definitions", 66, 151),
        Write(66, "SetGPIInputs", "GPI input definitions", 65, 152),
        Query(151, "QueryGPIInputsExt", R16 ": GPI input definitions", 152),
        Write(152, "SetGPIInputsExt", "GPI input definitions, two-byte numbers", 151),
        Query(74, "QueryDimTableMembers", L8 ": DIM table members", 75, 153),
        Write(75, "SetDimTableMembers", "DIM table members", 74, 154),
        Query(153, "QueryDimTableMembersExt", L16 ": DIM table members", 154),
        Write(154, "SetDimTableMembersExt", "DIM table members, two-byte numbers", 153),
        Query(76, "QueryDimTableGain", S8 ": DIM table level", 77, 155),
        Write(77, "SetDimTableGain", "DIM table level", 76, 156),
        Query(155, "QueryDimTableGainExt", S16 ": DIM table level", 156),
        Write(156, "SetDimTableGainExt", "DIM table level, two-byte numbers", 155),
        Query(89, "QueryDimTableName", S8 ": DIM table name", 90, 163),
        Write(90, "SetDimTableName", "DIM table name", 89, 164),
        Query(163, "QueryDimTableNameExt", S16 ": DIM table name", 164),
        Write(164, "SetDimTableNameExt", "DIM table name, two-byte numbers", 163),
        Query(21, "QueryToneEnable", R16 ": keypanel tone enable", 22),
        Write(22, "SetToneEnable", "keypanel tone enable", 21),
        Query(23, "QueryScrollFlags",
              "kind in the top 4 bits and first - 1 in the low 12 (16), count (16): scroll flags of assignable "
              "resources",
              24),
        Write(24, "SetScrollFlags", "scroll flags of assignable resources", 23),
        Query(25, "QueryKeyRestricts", R16 ": key restrict bits of every setup page", 26),
        Write(26, "SetKeyRestricts", "key restrict bits of every setup page", 25),
        Query(27, "QueryKeyAssignments",
              "port - 1 (16), first setup page (8), page count (8): key assignments, fixed layout", 28),
        Write(28, "SetKeyAssignments", "key assignments, fixed layout", 27),
        Query(179, "QueryPageKeyAssignments",
              "port - 1 (16), setup page (8), 0 (8), keys per page (8): key assignments of one setup page by level",
              180),
        Write(180, "SetPageKeyAssignments", "key assignments of one setup page by level", 179),
        Query(29, "QueryOutputCrosspoints", L16 ": forces and inhibits of one output", 30),
        Write(30, "SetOutputCrosspoints", "forces and inhibits of one output", 29),
        Query(31, "QueryInputCrosspoints", L16 ": forces and inhibits of one input", 32),
        Write(32, "SetInputCrosspoints", "forces and inhibits of one input", 31),
        Query(42, "QueryDMTKeyAssignments",
              "panel - 1 (8), mode (8), first key - 1 (8), count (8): DMT-102 key assignments by mode", 43),
        Write(43, "SetDMTKeyAssignments", "DMT-102 key assignments by mode", 42),
        Query(44, "QueryDMTSetupPages", "first panel - 1 (8), count (8), mode (8): DMT-102 setup page by mode", 45),
        Write(45, "SetDMTSetupPages", "DMT-102 setup page by mode", 44),
        Query(186, "QueryDMTModeEnables", "first panel - 1 (8), count (8): DMT-102 mode enables", 187),
        Write(187, "SetDMTModeEnables", "DMT-102 mode enables", 186),
        Query(48, "QuerySetupRestrict", R16 ": keypanel setup restrict", 49),
        Write(49, "SetSetupRestrict", "keypanel setup restrict", 48),
        Query(71, "QueryTrims", R16 ": input and output trims", 73),
        Write(72, "SetTrimsLive", "port - 1 (16), input trim (8), output trim (8): trim change while dragged"),
        Write(73, "SetTrims", "input and output trims", 71),
        Query(94, "QueryGains",
              "port - 1 (16), gain type (8: 1 crosspoint, 2 party line), first - 1 (16), count (16): crosspoint "
              "gains and party line gains",
              95),
        Write(95, "SetGains", "crosspoint gains and party line gains", 94),
        Query(103, "QueryKeyStates", "port - 1 (16), first key - 1 (8), count (16): key states of one keypanel"),
        Query(109, "QueryDialoutRestrict", R16 ": BHV dial-out restriction", 110),
        Write(110, "SetDialoutRestrict", "BHV dial-out restriction", 109),
        Query(111, "QueryPollDelay", R16 ": keypanel poll delay", 112),
        Write(112, "SetPollDelay", "keypanel poll delay", 111),
        Query(114, "QueryPartyLineLocalTally", R16 ": party line local tally", 115),
        Write(115, "SetPartyLineLocalTally", "party line local tally", 114),
        Query(188, "QueryPartyLineTrunkTally", R16 ": party line trunk tally", 189),
        Write(189, "SetPartyLineTrunkTally", "party line trunk tally", 188),
        Query(120, "QueryPortIsBHV", R16 ": port is a BHV interface", 121),
        Write(121, "SetPortIsBHV", "port is a BHV interface", 120),
        Query(123, "QueryPortIsActiveDevice", R16 ": port is an active device", 124),
        Write(124, "SetPortIsActiveDevice", "port is an active device", 123),
        Query(127, "QueryIFBDim", R16 ": IFB dim level", 128),
        Write(128, "SetIFBDim", "IFB dim level", 127),
        Query(129, "QueryUPLStatements", R16 ": UPL statements", 130),
        Write(130, "SetUPLStatements", "UPL statements", 129),
        Query(172, "QueryKeypanelPrivacy", R16 ": keypanel privacy", 173),
        Write(173, "SetKeypanelPrivacy", "keypanel privacy", 172),
        Query(174, "QueryLatchDisables", R16 ": latch-disable bits of every setup page", 175),
        Write(175, "SetLatchDisables", "latch-disable bits of every setup page", 174),
        Query(181, "QueryKeypanelTypeReported", R16 ": keypanel types of the 4 panel positions, as reported", 183),
        Query(182, "QueryKeypanelType", R16 ": keypanel types of the 4 panel positions", 183),
        Write(183, "SetKeypanelType", "keypanel types of the 4 panel positions", 182),
        Query(184, "QueryDefaultView", R16 ": keypanel default view option", 185),
        Write(185, "SetDefaultView", "keypanel default view option", 184),
        Query(190, "QueryIFBListenSource", R16 ": IFB listen source port", 191),
        Write(191, "SetIFBListenSource", "IFB listen source port", 190),
        Query(192, "QueryIFBListenDestination", R16 ": port's IFB listen destination", 193),
        Write(193, "SetIFBListenDestination", "port's IFB listen destination", 192),
        Query(203, "QueryScreenSaver", R16 ": keypanel screen saver texts", 204),
        Write(204, "SetScreenSaver", "keypanel screen saver texts", 203),
        Query(207, "QueryMenuPasswords", R16 ": keypanel menu passwords", 208),
        Write(208, "SetMenuPasswords", "keypanel menu passwords", 207),
        Query(210, "QueryLeaveListenActive", R16 ": leave-listen-active flag per setup page", 211),
        Write(211, "SetLeaveListenActive", "leave-listen-active flag per setup page", 210),
        Query(212, "QueryLUMOCardConfig", R16 ": LUMO card network configuration", 213),
        Write(213, "SetLUMOCardConfig",
              "first card slot - 1 (16), count (16), presence bits, then per present card 4, sub-record count and "
              "the changed sub-records",
              212),
        Query(224, "QueryAssignmentGroupMembers", S16 ": assignment group members", 225),
        Write(225, "SetAssignmentGroupMembers", "assignment group members", 224),
        Query(226, "QueryIFBSpecialListMembers", L16 ": IFB special list members", 227),
        Write(227, "SetIFBSpecialListMembers", "IFB special list members", 226),
        Query(231, "QueryRWSKeyAssignments",
              "panel - 1 (16), set flag (8), first page - 1 (8), page count (8), 16: RWS-32 key assignments", 232),
        Write(232, "SetRWSKeyAssignments", "RWS-32 key assignments", 231),
        Query(233, "QueryRWSKeyRestricts",
              "first panel - 1 (16), count (16), set flag (8), page count (8), 16: RWS-32 key restricts", 234),
        Write(234, "SetRWSKeyRestricts", "RWS-32 key restricts", 233),
        Query(235, "QueryRWSSetupRestricts",
              "first panel - 1 (16), count (16), set flag (8), page count (8): RWS-32 setup page restricts", 236),
        Write(236, "SetRWSSetupRestricts", "RWS-32 setup page restricts", 235),
        Query(237, "QueryRWSSetupPageMap",
              "first panel - 1 (16), count (16), set flag (8), 4: RWS-32 setup page per physical panel", 238),
        Write(238, "SetRWSSetupPageMap", "RWS-32 setup page per physical panel", 237),
        Query(264, "QueryMFLKeyAssignments",
              "panel - 1 (16), set flag (8), first page - 1 (8), page count (8), 16: MFL-32 key assignments", 265),
        Write(265, "SetMFLKeyAssignments", "MFL-32 key assignments", 264),
        Query(266, "QueryMFLKeyRestricts",
              "first panel - 1 (16), count (16), set flag (8), page count (8), 16: MFL-32 key restricts", 267),
        Write(267, "SetMFLKeyRestricts", "MFL-32 key restricts", 266),
        Query(268, "QueryMFLSetupRestricts",
              "first panel - 1 (16), count (16), set flag (8), page count (8): MFL-32 setup page restricts", 269),
        Write(269, "SetMFLSetupRestricts", "MFL-32 setup page restricts", 268),
        Query(270, "QueryMFLSetupPageMap",
              "first panel - 1 (16), count (16), set flag (8), 4: MFL-32 setup page per physical panel", 271),
        Write(271, "SetMFLSetupPageMap", "MFL-32 setup page per physical panel", 270),
        Query(240, "QueryKeyLabelEnable", R16 ": key labels enabled on a keypanel", 241),
        Write(241, "SetKeyLabelEnable", "key labels enabled on a keypanel", 240),
        Query(242, "QueryKeyLabels",
              "port - 1 (16), setup page (8), 0 (8), keys per page (8): 8-character key labels of one setup page",
              243),
        Write(243, "SetKeyLabels", "8-character key labels of one setup page", 242),
        Query(244, "QueryDoNotInterrupt", R16 ": keypanel do-not-interrupt", 245),
        Write(245, "SetDoNotInterrupt", "keypanel do-not-interrupt", 244),
        Query(246, "QueryVoxEnable", R16 ": VOX enabled", 247),
        Write(247, "SetVoxEnable", "VOX enabled", 246),
        Query(248, "QueryVoxThreshold", R16 ": VOX threshold", 249),
        Write(249, "SetVoxThreshold", "VOX threshold", 248),
        Query(250, "QueryVoxHoldTime", R16 ": VOX hold time", 251),
        Write(251, "SetVoxHoldTime", "VOX hold time", 250),
        Write(254, "SetVoxLive",
              "port - 1 (16), enabled (8), threshold (8), hold time (8): VOX change while dragged"),
        Query(255, "QuerySystemPassword", R16 ": 20-character system password", 256),
        Write(256, "SetSystemPassword", "20-character system password", 255),
        Query(276, "QueryPXB16Units", R16 ": PXB-16 unit enable and address", 277),
        Write(277, "SetPXB16Units", "PXB-16 unit enable and address", 276),
        Query(278, "QueryPGMListenSource", R16 ": programmed listen source", 279),
        Write(279, "SetPGMListenSource", "programmed listen source", 278),

        // ---- other requests ----
        Query(33, "QueryCrosspointState", L16 ": closed crosspoints"),
        Query(34, "QueryCrosspointState2", L16 ": closed crosspoints, second set"),
        Query(35, "QueryMachineStatus", STATUS ": one status byte per device"),
        Query(36, "QueryCommStatus", STATUS ": four communication status bytes per device"),
        Query(37, "ClearCommErrors", STATUS ": clears communication error counts"),
        Query(38, "QueryMachineVersion",
              "sub-type (8), matrix in the top 4 bits and item - 1 in the low 12 (16): version text"),
        Query(39, "QueryDeviceMemory", "device kind (8), card (16), address (32), length (8): memory bytes"),
        Query(106, "QueryGPIInputStates", R16 ": GPI input states"),
        Query(107, "QueryGPIOutputStates", R16 ": GPI output states"),
        Query(122, "QueryBHVPortState", R16 ": BHV port states"),
        Query(131, "QueryUPLStatementStates", R16 ": UPL statement states"),
        Query(135, "QueryPortParameters", STATUS ": one 16-bit port parameter per port of the parameter type"),
        Query(136, "ClearPortStatus", STATUS ", then the ports to clear as bits: clears port status of the clear type"),
        Query(177, "QueryLocalLogic", R16 ": two local logic values per port"),
        Query(178, "QueryLocalLogic2", R16 ": one local logic bit per port"),
        Query(196, "QueryBusExpanderStatus", S16 ": bus expander link record", -1, 272),
        Query(272, "QueryBusExpanderStatusExt", S16 ": bus expander link record, long layout"),
        Query(209, "QueryAlphaCounter", "alpha set (8), first matrix - 1 (16), count (16): alpha change counters"),
        Query(214, "QueryCardTypes", R16 ": card type, channels and flags per card slot"),
        Query(252, "QueryVoxActivity", R16 ": VOX activity per port"),
        Query(253, "QueryVoxActivity2", R16 ": VOX activity per port, second set"),

        // ---- writes of the bulk sessions ----
        Write(82, "DownloadDevice", "device firmware download session"),
        Write(200, "ClearKeyAssignments", "key assignment clear session"),
        Write(239, "ReplaceKeyAssignments", "key assignment replace session"),

        // ---- sent by the intercom only ----
        MsgCatalogueEntry{275, "LUMOCardConfigReply", D::Reply, "card configuration, answered like 212"},

        // ---- inside the program only ----
        Internal(280, "AliasStage4", "alias texts of 4 characters, sent as SetAliasAlphas", 51),
        Internal(281, "AliasStage6", "alias texts of 6 characters, sent as SetAliasAlphas", 51),
        Internal(282, "AliasStage8", "alias texts of 8 characters, sent as SetAliasAlphas", 51),
        Internal(283, "AliasStage16", "alias texts of 16 characters, sent as SetAliasAlphas", 51),
    };
    // The lookup is a binary search and depends on this order. In the list above 171 stands before
    // 46 and 1027 among the low control codes; without the sort the search would miss codes that
    // are in the table. Afterwards code 0 comes first and 1027 last.
    std::sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.code < b.code; });
    return t;
}

#undef R16
#undef R8
#undef L8
#undef L16
#undef S16
#undef S8
#undef STATUS

// Gives access to the one shared table. Other functions hand out pointers and spans into it, which
// works because the vector is const and is neither resized nor rebuilt once made.
const std::vector<MsgCatalogueEntry>& Catalogue()
{
    // Built on the first call, and C++ guarantees that this happens once even if several threads
    // arrive together. Being local to the function, it is also ready when another static object
    // asks for a code during its own start-up, which a table at namespace scope would not ensure.
    static const std::vector<MsgCatalogueEntry> table = BuildCatalogue();
    return table;
}

// Base resource codes and their extended forms.
constexpr std::array<std::pair<int, int>, 23> kExtendedCodes = {{
    {11, 137}, {12, 138}, {13, 139}, {14, 140}, {15, 141}, {16, 142}, {17, 143}, {18, 144},
    {19, 145}, {20, 146}, {57, 147}, {58, 148}, {59, 149}, {60, 150}, {65, 151}, {66, 152},
    {74, 153}, {75, 154}, {76, 155}, {77, 156}, {89, 163}, {90, 164}, {113, 165},
}};

} // namespace

// Finds the entry of a code, or gives null when the table has no such code, so the result must be
// tested before use. The pointer leads into the shared table: it stays valid while the program
// runs and must not be deleted.
const MsgCatalogueEntry* FindMessageCode(int code)
{
    const auto& t = Catalogue();
    // lower_bound gives the first entry whose code is not below the wanted one, which need not be
    // a match. The comparison takes the entry first and the plain code second, as lower_bound
    // calls it, and must follow the same ascending order as the sort.
    const auto it = std::lower_bound(t.begin(), t.end(), code, [](const auto& e, int c) { return e.code < c; });
    // The end test has to come first, because the end iterator may not be read. Code 2 is not in
    // the table: the search stops at 3, the codes differ and the result is null. Code 1028 lies
    // past the last entry, so the search returns the end and the first test already gives null.
    return it != t.end() && it->code == code ? &*it : nullptr;
}

// Gives the name of a code for display. An unknown code gives an empty string rather than null, so
// the result can be printed without a test; a caller that must tell known from unknown codes
// should use FindMessageCode.
const char* MessageCodeName(int code)
{
    const MsgCatalogueEntry* e = FindMessageCode(code);
    // The names come from string literals, so the returned pointer stays valid and the caller has
    // nothing to free.
    return e ? e->name : "";
}

// Gives a view of the whole table for callers that walk it. The entries come in code order, not in
// the groups in which they are written, and nothing is copied, so the view stays valid as long as
// the table does.
std::span<const MsgCatalogueEntry> MessageCatalogue()
{
    return Catalogue();
}

// Turns the base code of a resource into its extended form by looking through the pairs above. A
// list is needed because the distance is not constant: 11 becomes 137, which is 126 higher, but 57
// becomes 147, only 90 higher. The same numbers stand as wire codes in the table rows, so a new
// pair has to be entered in both places.
int ExtendedCodeOf(int baseCode)
{
    // Only the first number of each pair is compared, so the mapping goes one way. No extended
    // code is also a base code: 137 comes back as 137, and applying the function twice gives the
    // same result as once.
    for (const auto& [base, extended] : kExtendedCodes)
        if (base == baseCode)
            return extended;
    // A code without a pair is returned unchanged, so callers can pass any code without testing it
    // first. This includes 78 and 196: their rows name 202 and 272 as wire codes, but the list
    // does not hold them, so those forms are reached only through the wire code of the entry.
    return baseCode;
}
