#pragma once
// Every message code the program and the intercom exchange, with its one
// name, its direction and what its payload holds. Item, port, list and table
// numbers travel as number - 1, counts as they are, everything big-endian.
// Data codes come in pairs: a query code N reads what the write code N + 1
// sets (with a few exceptions listed in the table), and twelve resource
// families have a second pair of codes that carry item numbers and counts in
// two bytes when the intercom has the extended resource messages.

#include <span>

namespace MsgCode {
enum Code : int {
    // Link and session
    RawByte = 0,
    Hello = 1,
    CommitChanges = 3,
    BeginDownload = 4,
    RequestExclusiveControl = 46,
    ReleaseExclusiveControl = 47,
    QueryCommitResult = 56,
    HelloExtended = 171,
    TerminalText = 217,
    LinkIdentity = 218,
    LinkByte = 219,

    // Control
    QueryCapabilities = 93,
    QuerySystemConfiguration = 40,
    QuerySystemConfigurationExt = 228,
    QueryAssignmentPorts = 41,
    QueryFrameStatus = 91,
    QuerySizeTest = 92,
    QuerySizeTestExt = 229,
    QueryGainTable = 96,
    QueryPriorityRanges = 98,
    SetServerState = 132,
    QueryCrosspointInspection = 105,
    QueryLogMessages = 70,
    SetClock = 69,
    SetLoggingMode = 68,
    QueryLoggingMode = 67,
    SetAuxPorts = 134,
    QueryAuxPorts = 133,
    FirstBirthday = 80,
    QueryUPLStatementList = 170,
    QueryAllPortStatus = 197,
    QueryTrunkRoute = 198,
    QueryTrunkedIntercoms = 199,
    SetKeyState = 104,
    QueryModifyResult = 201,
    QueryNetworkConfiguration = 220,
    SetNetworkConfiguration = 221,
    QueryStatusSummary = 230,
    QueryAuthenticationTable = 258,
    SetAuthenticationTable = 259,
    ChangePassword = 260,
    Login = 257,
    QueryConnectedUsers = 261,
    QuerySNMPSettings = 262,
    SetSNMPSettings = 263,
    QueryLoggingConfiguration = 273,
    SetLoggingConfiguration = 274,

    // Data pairs
    QueryIFBPriority = 5,
    SetIFBPriority = 6,
    QuerySetupPageMap = 7,
    SetSetupPageMap = 8,
    QueryAlphas = 9,
    SetAlphas = 10,
    QueryGPIOutputs = 11,
    SetGPIOutputs = 12,
    QueryIFBs = 13,
    SetIFBs = 14,
    QueryISOOutputs = 15,
    SetISOOutputs = 16,
    QueryPartyLineMembers = 17,
    SetPartyLineMembers = 18,
    QuerySpecialListMembers = 19,
    SetSpecialListMembers = 20,
    QueryToneEnable = 21,
    SetToneEnable = 22,
    QueryScrollFlags = 23,
    SetScrollFlags = 24,
    QueryKeyRestricts = 25,
    SetKeyRestricts = 26,
    QueryKeyAssignments = 27,
    SetKeyAssignments = 28,
    QueryOutputCrosspoints = 29,
    SetOutputCrosspoints = 30,
    QueryInputCrosspoints = 31,
    SetInputCrosspoints = 32,
    QueryDMTKeyAssignments = 42,
    SetDMTKeyAssignments = 43,
    QueryDMTSetupPages = 44,
    SetDMTSetupPages = 45,
    QuerySetupRestrict = 48,
    SetSetupRestrict = 49,
    QueryAliasAlphas = 50,
    SetAliasAlphas = 51,
    QueryTrunkPriority = 52,
    SetTrunkPriority = 53,
    QueryTrunkIFBPriority = 54,
    SetTrunkIFBPriority = 55,
    QuerySpecialListFunctions = 57,
    SetSpecialListFunctions = 58,
    QueryISOSelf = 59,
    SetISOSelf = 60,
    QueryGPIInputs = 65,
    SetGPIInputs = 66,
    QueryTrims = 71,
    SetTrimsLive = 72,
    SetTrims = 73,
    QueryDimTableMembers = 74,
    SetDimTableMembers = 75,
    QueryDimTableGain = 76,
    SetDimTableGain = 77,
    QueryDescriptions = 78,
    SetDescriptions = 79,
    QueryDimTableName = 89,
    SetDimTableName = 90,
    QueryGains = 94,
    SetGains = 95,
    QueryKeyStates = 103,
    QueryDialoutRestrict = 109,
    SetDialoutRestrict = 110,
    QueryPollDelay = 111,
    SetPollDelay = 112,
    QueryDynamicPartyLineMembers = 113,
    QueryPartyLineLocalTally = 114,
    SetPartyLineLocalTally = 115,
    QueryPortIsBHV = 120,
    SetPortIsBHV = 121,
    QueryPortIsActiveDevice = 123,
    SetPortIsActiveDevice = 124,
    QueryIFBDim = 127,
    SetIFBDim = 128,
    QueryUPLStatements = 129,
    SetUPLStatements = 130,
    QueryGPIOutputsExt = 137,
    SetGPIOutputsExt = 138,
    QueryIFBsExt = 139,
    SetIFBsExt = 140,
    QueryISOOutputsExt = 141,
    SetISOOutputsExt = 142,
    QueryPartyLineMembersExt = 143,
    SetPartyLineMembersExt = 144,
    QuerySpecialListMembersExt = 145,
    SetSpecialListMembersExt = 146,
    QuerySpecialListFunctionsExt = 147,
    SetSpecialListFunctionsExt = 148,
    QueryISOSelfExt = 149,
    SetISOSelfExt = 150,
    QueryGPIInputsExt = 151,
    SetGPIInputsExt = 152,
    QueryDimTableMembersExt = 153,
    SetDimTableMembersExt = 154,
    QueryDimTableGainExt = 155,
    SetDimTableGainExt = 156,
    QueryDimTableNameExt = 163,
    SetDimTableNameExt = 164,
    QueryDynamicPartyLineMembersExt = 165,
    QueryKeypanelPrivacy = 172,
    SetKeypanelPrivacy = 173,
    QueryLatchDisables = 174,
    SetLatchDisables = 175,
    QueryPageKeyAssignments = 179,
    SetPageKeyAssignments = 180,
    QueryKeypanelTypeReported = 181,
    QueryKeypanelType = 182,
    SetKeypanelType = 183,
    QueryDefaultView = 184,
    SetDefaultView = 185,
    QueryDMTModeEnables = 186,
    SetDMTModeEnables = 187,
    QueryPartyLineTrunkTally = 188,
    SetPartyLineTrunkTally = 189,
    QueryIFBListenSource = 190,
    SetIFBListenSource = 191,
    QueryIFBListenDestination = 192,
    SetIFBListenDestination = 193,
    QueryDescriptionsExt = 202,
    QueryScreenSaver = 203,
    SetScreenSaver = 204,
    QueryMenuPasswords = 207,
    SetMenuPasswords = 208,
    QueryLeaveListenActive = 210,
    SetLeaveListenActive = 211,
    QueryLUMOCardConfig = 212,
    SetLUMOCardConfig = 213,
    QueryAssignmentGroupMembers = 224,
    SetAssignmentGroupMembers = 225,
    QueryIFBSpecialListMembers = 226,
    SetIFBSpecialListMembers = 227,
    QueryRWSKeyAssignments = 231,
    SetRWSKeyAssignments = 232,
    QueryRWSKeyRestricts = 233,
    SetRWSKeyRestricts = 234,
    QueryRWSSetupRestricts = 235,
    SetRWSSetupRestricts = 236,
    QueryRWSSetupPageMap = 237,
    SetRWSSetupPageMap = 238,
    QueryKeyLabelEnable = 240,
    SetKeyLabelEnable = 241,
    QueryKeyLabels = 242,
    SetKeyLabels = 243,
    QueryDoNotInterrupt = 244,
    SetDoNotInterrupt = 245,
    QueryVoxEnable = 246,
    SetVoxEnable = 247,
    QueryVoxThreshold = 248,
    SetVoxThreshold = 249,
    QueryVoxHoldTime = 250,
    SetVoxHoldTime = 251,
    SetVoxLive = 254,
    QuerySystemPassword = 255,
    SetSystemPassword = 256,
    QueryMFLKeyAssignments = 264,
    SetMFLKeyAssignments = 265,
    QueryMFLKeyRestricts = 266,
    SetMFLKeyRestricts = 267,
    QueryMFLSetupRestricts = 268,
    SetMFLSetupRestricts = 269,
    QueryMFLSetupPageMap = 270,
    SetMFLSetupPageMap = 271,
    QueryPXB16Units = 276,
    SetPXB16Units = 277,
    QueryPGMListenSource = 278,
    SetPGMListenSource = 279,

    // Other requests
    QueryCrosspointState = 33,
    QueryCrosspointState2 = 34,
    QueryMachineStatus = 35,
    QueryCommStatus = 36,
    ClearCommErrors = 37,
    QueryMachineVersion = 38,
    QueryDeviceMemory = 39,
    QueryGPIInputStates = 106,
    QueryGPIOutputStates = 107,
    QueryBHVPortState = 122,
    QueryUPLStatementStates = 131,
    QueryPortParameters = 135,
    ClearPortStatus = 136,
    QueryLocalLogic = 177,
    QueryLocalLogic2 = 178,
    QueryBusExpanderStatus = 196,
    QueryAlphaCounter = 209,
    QueryCardTypes = 214,
    QueryVoxActivity = 252,
    QueryVoxActivity2 = 253,
    QueryBusExpanderStatusExt = 272,

    // Writes of the bulk sessions
    DownloadDevice = 82,
    ClearKeyAssignments = 200,
    ReplaceKeyAssignments = 239,

    // Sent by the intercom only: a second code for the card configuration.
    LUMOCardConfigReply = 275,

    // Inside the program only, never on the wire
    AliasStage4 = 280,
    AliasStage6 = 281,
    AliasStage8 = 282,
    AliasStage16 = 283,
    RefreshItemAlphas = 1027,
};
} // namespace MsgCode

enum class MsgDirection {
    Link,     // session and link management, built by the link driver
    Control,  // a one-off command or query of a control slot
    Request,  // asks for data; the reply of the same code carries it
    Write,    // sends edits; acknowledged with the same code or refused with NAK
    Reply,    // sent by the intercom only
    Internal, // never on the wire; built as another code
};

// Who sends a link code.
enum class MsgSender { System, Intercom, Both };

struct MsgCatalogueEntry {
    int code;
    const char* name;
    MsgDirection direction;
    const char* payload;
    // The control slot whose request this is; -1 for none.
    int controlSlot = -1;
    // Control codes whose reply the program handles.
    bool replyHandled = false;
    // Link codes: who sends them.
    MsgSender sender = MsgSender::System;
    // Data pairs: the code that reads or writes the same data; -1 for none.
    int pairedCode = -1;
    // The code the message goes out as when the intercom has the matching
    // capability (extended resource messages and the single-code switches),
    // or, for internal codes, always; -1 for none.
    int wireCode = -1;
};

// The entry of a code; null for a code the catalogue does not know.
const MsgCatalogueEntry* FindMessageCode(int code);
// The name of a code; "" for an unknown code.
const char* MessageCodeName(int code);
// Every entry, in ascending code order.
std::span<const MsgCatalogueEntry> MessageCatalogue();

// The extended code of a base resource code (11 -> 137 ...); the code itself
// when it has none.
int ExtendedCodeOf(int baseCode);
// The code to send for a base resource code: the extended one with
// extendedResources set.
inline int ResourceCode(int baseCode, bool extendedResources)
{
    return extendedResources ? ExtendedCodeOf(baseCode) : baseCode;
}
