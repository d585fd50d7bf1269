#pragma once
// The SNMP agent settings of the connected intercom, each value with a
// change mark, and the 1006-byte block (1004 bytes and a CRC-16) in which
// the intercom and the SNMP configuration files carry them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CSNMPSettings {
public:
    static constexpr size_t kBlockSize = 1006;
    static constexpr size_t kMaxAddresses = 5;
    static constexpr size_t kSystemTextChars = 255;
    static constexpr size_t kCommunityChars = 64;

    void Clear();

    std::string GetName() const { return m_strName; }
    std::string GetLocation() const { return m_strLocation; }
    std::string GetContact() const { return m_strContact; }
    std::string GetReadCommunity() const { return m_strReadCommunity; }
    std::string GetWriteCommunity() const { return m_strWriteCommunity; }
    std::string GetTrapCommunity() const { return m_strTrapCommunity; }

    void SetName(const std::string& text, bool changed);
    void SetLocation(const std::string& text, bool changed);
    void SetContact(const std::string& text, bool changed);
    void SetReadCommunity(const std::string& text, bool changed);
    void SetWriteCommunity(const std::string& text, bool changed);
    void SetTrapCommunity(const std::string& text, bool changed);

    int GetValidHostCount() const { return int(m_validHosts.size()); }
    int GetTrapTargetCount() const { return int(m_trapTargets.size()); }
    uint32_t GetValidHost(int index) const;
    uint32_t GetTrapTarget(int index) const;
    // Refused with false when five entries exist or the address is 0.
    bool AddValidHost(uint32_t address, bool changed);
    bool RemoveValidHost(int index, bool changed);
    int FindValidHost(uint32_t address) const;
    bool AddTrapTarget(uint32_t address, bool changed);
    bool RemoveTrapTarget(int index, bool changed);
    int FindTrapTarget(uint32_t address) const;

    // 1006, or 0 when the block is short or its CRC does not check (then
    // nothing changes). changed marks every value taken as the operator's.
    size_t Decode(std::span<const uint8_t> block, bool changed);
    // Writes the block; 0 (nothing written) when out is shorter than 1006.
    size_t Encode(std::span<uint8_t> out, bool clearChanges);

    std::string m_strName, m_strLocation, m_strContact;
    std::string m_strReadCommunity, m_strWriteCommunity, m_strTrapCommunity;
    int32_t m_bUseValidHosts = 0;
    std::vector<uint32_t> m_validHosts;  // host order, never 0
    std::vector<uint32_t> m_trapTargets; // host order, never 0
    int32_t m_bChanged = 0;
    int32_t m_bNameChanged = 0, m_bLocationChanged = 0, m_bContactChanged = 0;
    int32_t m_bReadCommunityChanged = 0, m_bWriteCommunityChanged = 0, m_bTrapCommunityChanged = 0;
    int32_t m_bUseValidHostsChanged = 0;
    std::vector<int32_t> m_validHostChanged;
    std::vector<int32_t> m_trapTargetChanged;
};

// A typed valid host or trap target: its host-order value when the text
// holds at least three dots and parses as an address other than
// 255.255.255.255, else 0 (not an address).
uint32_t SNMPTypedAddress(const std::string& text);

// The settings of the connected intercom, for the whole run.
extern CSNMPSettings g_SNMPSettings;
