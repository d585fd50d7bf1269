#pragma once
// The authentication configuration file (".qxa"): a copy of the intercom's
// authentication table kept on disk. A 256-byte header (250 bytes of text
// ending in "-F-EOH"), then blocks of a 16-bit little-endian type and a
// 32-bit little-endian size; the first block of type 1 holds the table bytes
// in the intercom's own big-endian layout. Blocks of other types are skipped.
//
// Also the session check boxes of the authentication dialog, worked out from
// the table's flags word and the current intercom's capabilities.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "prefs/AuthTable.h"

class CIntercom;

#include "setup/BlockFile.h"

constexpr std::string_view kAuthFileExtension = "qxa";
constexpr std::string_view kAuthFileTitle = "Authentication Configuration file";
constexpr size_t kAuthFileHeaderSize = kBlockFileHeaderSize;
constexpr uint16_t kAuthFileTableBlock = 1;
// The most table bytes read from a block: flags word, count and 20 users. A
// longer block is read this far and the rest skipped.
constexpr size_t kAuthFileMaxTableBytes = kAuthTableMaxBytes;
// Buffer the table is built into when saving.
constexpr size_t kAuthFileBuildBufferSize = 2048;
// Saved files hold password fields: only their owner may read them.
constexpr unsigned kAuthFileMode = 0600;

// Capability bits that decide which session boxes are shown.
constexpr int kCapabilityEthernetLogin = 68;
constexpr int kCapabilityDalvexFamily = 65;

class CAuthFile {
public:
    // The 256 header bytes this program writes (product name and version,
    // build date, padding with "ZUN", then "-F-EOH").
    static std::array<uint8_t, kAuthFileHeaderSize> BuildHeader();

    // Replaces table's contents from the file. markChanged marks every user
    // and the flags as changed (ONLINE mode, so the next Apply sends them).
    // False, with the reason in error and table untouched, on any fault.
    static bool Load(const std::string& path, CAuthTable& table, bool markChanged, std::string& error);

    // Writes table to path atomically (temporary file in the same folder,
    // flushed to disk, renamed over the target) with mode 0600. On success
    // and with clearChanged the table's change marks are forgotten; a failed
    // save keeps them.
    static bool Save(const std::string& path, CAuthTable& table, bool clearChanged, std::string& error);

    // The mode rules: load marks changes in ONLINE mode; save clears them in
    // every other mode.
    static bool LoadMarksChanged(int appMode);
    static bool SaveClearsChanged(int appMode);
};

// The five session check boxes of the authentication dialog.
struct AuthSessionBoxes {
    enum Box { Enable, J9, J10, Ethernet, Usb, kBoxCount };
    struct State {
        bool checked = false;
        bool shown = true;
        // The box's bit is in the table's changed flags mask.
        bool modified = false;
    };
    std::array<State, kBoxCount> box{};
    // On a DALVEX intercom Ethernet sits where J9 was and USB where J10 was.
    bool movedToSerialPlaces = false;

    static uint16_t FlagOf(Box b);
    // Check boxes from the table's flags word.
    static AuthSessionBoxes FromTable(const CAuthTable& table, const CIntercom& intercom);
};

// A click on a session box: sets or clears its bit, marks the bit and the
// table changed.
void SetSessionFlag(CAuthTable& table, AuthSessionBoxes::Box box, bool on);
