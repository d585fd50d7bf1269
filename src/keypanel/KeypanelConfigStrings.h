#pragma once
// String numbers of the keypanel's gains dialog and configuration sheet, with
// their texts in one table.

namespace KpCfgStr {
constexpr int GainSetupTitle = 4153;    // "Gain Setup For Output Port "
constexpr int GainResetTitle = 4154;    // "Gain Reset for Output Port "
constexpr int SetupPageN = 4518;        // "Setup Page %1"
constexpr int NoSetupPage = 4519;
constexpr int InvalidListenPort = 4523;
constexpr int UndoChangesMadeTo = 4536;
constexpr int AdvancedCaption = 4608;
constexpr int SetupCaption = 4627;
constexpr int SheetCaption = 4628;
constexpr int Apply = 4696;
constexpr int InvalidPageMap = 4708;
constexpr int Cancel = 4781;
constexpr int Help = 4890;
constexpr int VoxCaption = 5368;
} // namespace KpCfgStr

// The text of a string number of the table; "" for another number.
const char* KeypanelConfigString(int id);
