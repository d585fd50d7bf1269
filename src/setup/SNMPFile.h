#pragma once
// SNMP configuration files (".qxs"; ".vnx" files are read too): the block
// file header titled "SNMP Configuration file", then one block of kind 1
// holding the 1006-byte SNMP block with its CRC, 1268 bytes in all.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "devices/SNMPSettings.h"
#include "setup/BlockFile.h"

constexpr std::string_view kSNMPFileExtension = "qxs";
constexpr std::string_view kSNMPFileOldExtension = "vnx";
constexpr std::string_view kSNMPFileTitle = "SNMP Configuration file";
constexpr uint16_t kSNMPFileSettingsBlock = 1;
constexpr size_t kSNMPFileSize = kBlockFileHeaderSize + kBlockFileBlockHeadSize + CSNMPSettings::kBlockSize;
// The file holds the community strings, which are secrets: only its owner
// may read it.
constexpr unsigned kSNMPFileMode = 0600;

// Replaces settings from the file; changed marks every value as the
// operator's (ONLINE mode, so that Apply sends them). False, with the
// reason in error and settings untouched, on any fault.
bool ReadSNMPFile(const std::string& path, CSNMPSettings& settings, bool changed, std::string& error);

// Writes settings atomically with mode 0600. clearChanges forgets the change
// marks once the file is written (every mode but ONLINE); a failed write
// keeps them.
bool WriteSNMPFile(const std::string& path, CSNMPSettings& settings, bool clearChanges, std::string& error);
