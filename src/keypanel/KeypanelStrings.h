#pragma once
// String numbers of the keypanel view and its key edits, with their texts in
// one table.

namespace KpStr {
constexpr int TalkKeyInvalid = 4071;      // a class the talk side never takes
constexpr int NotSystemAlpha = 4073;      // no item has the alpha
constexpr int MultipleDropsDenied = 4330; // a fill that left keys out
constexpr int AcNotOnKeyOne = 4582;
constexpr int DimNeedsPortOnLevelOne = 4583;
constexpr int AcOnlyLevelOne = 4592;
constexpr int DimNeedsPortOrListOnLevelOne = 4595;
constexpr int PplTalkOnly = 5242;
constexpr int PositionMain = 4863;
constexpr int PositionExp1 = 4864;
constexpr int PositionExp2 = 4865;
constexpr int PositionExp3 = 4866;
constexpr int ModeKey = 4861;
constexpr int CwwKey = 4862;
constexpr int HeadsetKey = 4926;
constexpr int SpeakerKey = 4927;
constexpr int ViewTitle = 4018;
constexpr int TalkKeys = 4872;
constexpr int TalkKeysLevel = 4873;
constexpr int TalkKeysLevels = 4874;
constexpr int ListenKeys = 4875;
constexpr int ListenKeysLevel = 4876;
constexpr int LatchBoxCaption = 4877;
constexpr int RestrictBoxCaption = 4878;
constexpr int KeyLabels = 5334;
constexpr int KeyStateMayMisbehave = 4987;
constexpr int CancelPort = 5600;
constexpr int CancelAllPorts = 5601;
constexpr int AllByPanelType = 5602;
constexpr int AllBySetupPage = 5603;
constexpr int ViewByPanelType = 5604;
constexpr int ViewBySetupPage = 5605;
constexpr int TalkLevel = 5606;
constexpr int TalkLevelPair = 5607;
constexpr int ListenLevel = 5608;
constexpr int PortOutOfRange = 5609;
constexpr int InsertRestricted = 4988;
constexpr int ShiftRightLoses = 4989;
constexpr int ShiftLeftLoses = 4990;
constexpr int ErrorCaption = 5127;
constexpr int WarningCaption = 5341;
} // namespace KpStr

// Error kind of a typed or applied assignment the user may not use, and its
// text (the error report keeps one text per kind).
constexpr int kErrorKindAssignmentRestricted = 7;
constexpr const char* kAssignmentRestrictedText = "That assignment is restricted.";

// The text of a string of this table ("" for a number it does not hold).
const char* KeypanelString(int id);
