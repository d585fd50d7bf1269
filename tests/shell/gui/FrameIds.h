#pragma once
// The command ids, capability bits and settings keys several frame tests
// drive the program with; the program keeps each one inside the source that
// handles it.

#include <string>

// Edit menu.
inline constexpr int kCmdCopy = 57634;
inline constexpr int kCmdPaste = 57637;
inline constexpr int kCmdUndo = 57643;
inline constexpr int kCmdRedo = 57644;

// Views.
inline constexpr int kCmdPartyLines = 32775;
inline constexpr int kCmdIFBs = 32776;
inline constexpr int kCmdSpecialLists = 32777;
inline constexpr int kCmdGPIOutputs = 32778;
inline constexpr int kCmdGPIInputs = 32780;
inline constexpr int kCmdXpt = 32815;
inline constexpr int kCmdPLGains = 32867;
inline constexpr int kCmdTrims = 32868;
inline constexpr int kCmdXptGains = 32872;
inline constexpr int kCmdKeypanelVersions = 32887;
inline constexpr int kCmdStatements = 32892;
inline constexpr int kCmdResources = 32893;
inline constexpr int kCmdRws32 = 33005;
inline constexpr int kCmdVox = 33027;

// File menu.
inline constexpr int kCmdMerge = 32888;

// Intercom and Help menus.
inline constexpr int kCmdCommunications = 32796;
inline constexpr int kCmdConnect = 32822;
inline constexpr int kCmdIntercomConfiguration = 32826;
inline constexpr int kCmdReleaseNotes = 32951;
inline constexpr int kCmdHelpTopics = 57667;

// The list views' own buttons.
inline constexpr int kCmdAdd = 1496;
inline constexpr int kCmdRemove = 1497;
inline constexpr int kCmdCancelChanges = 32875;

// The keypanel and panel views' commands, and the Edit menu's place on the
// frame's menu bar.
inline constexpr int kCmdGains = 1291;             // the shown port's gains dialog
inline constexpr int kCmdEditConfiguration = 1292; // the shown port's configuration sheet
inline constexpr int kCmdNextPage = 1473;
inline constexpr int kCmdPreviousPage = 1474;
inline constexpr int kCmdKeyOn = 10135;
inline constexpr int kCmdKeypanels = 32772;
inline constexpr int kCmdSearch = 32773;
inline constexpr int kCmdSendChanges = 32825;
inline constexpr int kCmdEditAlpha = 32884;
inline constexpr int kCmdPrintReport = 32889;
inline constexpr int kCmdDmt102 = 32890;
inline constexpr int kCmdNextPort = 32895; // Ctrl+Page Down: the next port or panel
inline constexpr int kCmdRefreshAlphas = 32911;
inline constexpr int kCmdViewMode = 32914; // the view's mode switch
inline constexpr int kCmdPalette = 32944;
inline constexpr int kCmdMfl32 = 33006;
inline constexpr int kCmdPrint = 57607;
inline constexpr int kCmdPrintPreview = 57609;
inline constexpr int kCmdCut = 57635;
inline constexpr int kCmdPasteSpecial = 57639;
inline constexpr int kCmdWhatsThis = 57669;
inline constexpr int kEditMenu = 3;

// Capability bits of the intercom.
inline constexpr int kCapDescriptions = 13;
inline constexpr int kCapLocalTally = 17;
inline constexpr int kCapUPL = 22;

// The default user's start-up settings.
inline const std::string kStartup = "Intercoms\\Default\\Users\\Default\\startup";
