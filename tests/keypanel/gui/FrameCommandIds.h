#pragma once
// The main frame's command ids the keypanel and panel view tests send through
// the frame's route, as its menus, accelerator keys and tool bar send them.

constexpr int kCmdGains = 1291;             // the shown port's gains dialog
constexpr int kCmdEditConfiguration = 1292; // the shown port's configuration sheet
constexpr int kCmdNextPage = 1473;
constexpr int kCmdPreviousPage = 1474;
constexpr int kCmdKeyOn = 10135;
constexpr int kCmdKeypanels = 32772;
constexpr int kCmdSearch = 32773;
constexpr int kCmdPartyLines = 32775;
constexpr int kCmdSendChanges = 32825;
constexpr int kCmdEditAlpha = 32884;
constexpr int kCmdPrintReport = 32889;
constexpr int kCmdDmt102 = 32890;
constexpr int kCmdNextPort = 32895; // Ctrl+Page Down: the next port or panel
constexpr int kCmdRefreshAlphas = 32911;
constexpr int kCmdViewMode = 32914; // the view's mode switch
constexpr int kCmdPalette = 32944;
constexpr int kCmdRws32 = 33005;
constexpr int kCmdMfl32 = 33006;
constexpr int kCmdPrint = 57607;
constexpr int kCmdPrintPreview = 57609;
constexpr int kCmdCopy = 57634;
constexpr int kCmdCut = 57635;
constexpr int kCmdPaste = 57637;
constexpr int kCmdPasteSpecial = 57639;
constexpr int kCmdWhatsThis = 57669;

// The Edit menu's place on the frame's menu bar.
constexpr int kEditMenu = 3;
