// SNMP blocks as the reply handler decodes them; oracle: a decoded block
// keeps its texts within their limits and encodes to a block that decodes
// to the same settings.

#include "FuzzSupport.h"

#include <array>

#include "devices/SNMPSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CSNMPSettings s;
    if (s.Decode({data, size}, false) == 0)
        return 0;
    for (const std::string& t : {s.GetName(), s.GetLocation(), s.GetContact()})
        FUZZ_CHECK(t.size() <= CSNMPSettings::kSystemTextChars);
    for (const std::string& t : {s.GetReadCommunity(), s.GetWriteCommunity(), s.GetTrapCommunity()})
        FUZZ_CHECK(t.size() <= CSNMPSettings::kCommunityChars);
    std::array<uint8_t, CSNMPSettings::kBlockSize> block{};
    FUZZ_CHECK(s.Encode(block, false) == CSNMPSettings::kBlockSize);
    CSNMPSettings back;
    FUZZ_CHECK(back.Decode(block, false) == CSNMPSettings::kBlockSize);
    std::array<uint8_t, CSNMPSettings::kBlockSize> again{};
    FUZZ_CHECK(back.Encode(again, false) == CSNMPSettings::kBlockSize);
    FUZZ_CHECK(block == again);
    return 0;
}
