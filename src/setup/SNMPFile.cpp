#include "setup/SNMPFile.h"

#include <array>
#include <vector>

bool ReadSNMPFile(const std::string& path, CSNMPSettings& settings, bool changed, std::string& error)
{
    std::vector<uint8_t> block;
    if (!ReadBlockFile(path, "SNMP", kSNMPFileSettingsBlock, CSNMPSettings::kBlockSize, block, error))
        return false;
    // Decode refuses a short block or a failed CRC and then changes nothing.
    if (block.size() < CSNMPSettings::kBlockSize || settings.Decode(block, changed) == 0) {
        error = kBlockFileCorrupted;
        return false;
    }
    return true;
}

bool WriteSNMPFile(const std::string& path, CSNMPSettings& settings, bool clearChanges, std::string& error)
{
    // Encoded without touching the marks, so that a failed write keeps them.
    CSNMPSettings copy = settings;
    std::array<uint8_t, CSNMPSettings::kBlockSize> block{};
    copy.Encode(block, false);
    if (!WriteBlockFile(path, kSNMPFileTitle, kSNMPFileSettingsBlock, block, kSNMPFileMode, error))
        return false;
    if (clearChanges)
        settings.Encode(block, true);
    return true;
}
