#pragma once
// One device on the Ethernet beside the intercom (a PXB-16 GPIO unit or a
// device that takes firmware over the network) as its datagram answers tell
// it, and the input of a set-configuration request.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Which optional groups a set-configuration request carries.
namespace NetDeviceField {
constexpr uint8_t Addresses = 0x01;      // new address, network mask, gateway (always together)
constexpr uint8_t EthernetMode = 0x02;
constexpr uint8_t Name = 0x04;
constexpr uint8_t Masters = 0x08;        // primary and backup master controllers
} // namespace NetDeviceField

// Request types; an answer's type is its request's with bit 4 set.
namespace NetDeviceRequest {
constexpr uint8_t Query = 0x20;
constexpr uint8_t SetConfiguration = 0x21;
constexpr uint8_t Version = 0x23;
constexpr uint8_t Download = 0x24;
constexpr uint8_t kAnswerBit = 0x10;
} // namespace NetDeviceRequest

// Option word bits the program uses.
constexpr uint16_t kNetDeviceOptionUnbound = 0x0002;     // listed by the edit dialog's browse when not bound
constexpr uint16_t kNetDeviceOptionAddressLocked = 0x0004; // with a non-zero address, its address settings are fixed

// The Ethernet mode selections, in the order of the mode combo box.
constexpr int kEthernetModeCount = 5;
constexpr int kEthernetModeAuto = 4;
// "" for a value outside 0..4.
const char* EthernetModeText(int selection);
// The selection a reported mode byte stands for: 4 with bit 2 set, else the byte.
uint8_t EthernetModeFromState(uint8_t state);
// What the unit runs at: the mode text of bits 0 and 1, with " (auto)" when
// bit 2 is set.
std::string EthernetStateText(uint8_t state);

// Set-configuration answer status: 0..2 taken; 3, 4 and 5 refused; above 5
// meaningless.
namespace NetConfigStatus {
constexpr uint8_t EepromFailure = 3;
constexpr uint8_t BadParameter = 4;
constexpr uint8_t BadCrc = 5;
} // namespace NetConfigStatus
inline bool IsConfigurationTaken(uint8_t status) { return status <= 2; }
// The operator's message for a refused configuration; nullptr for the others.
const char* ConfigurationFailureText(uint8_t status);

// Download answer status as the firmware download reads it.
enum class NetDownloadStatus {
    Accepted,        // 0, 9
    AlreadyLoading,  // 1
    AbortConfirmed,  // 2
    TooBig,          // 4
    BadSignature,    // 5
    BadCrc,          // 6
    Failed,          // 7
    SendError,       // 8
    Saved,           // 10
    Ignored,         // 3, above 10
};
NetDownloadStatus DownloadStatusMeaning(uint8_t status);

// Peer text as it is shown: at most kNetDeviceTextLimit bytes of the text
// code page (platform/CodePage.h) as UTF-8, each byte below 0x20 (tabs and
// line breaks included) and 0x7F replaced by one blank. The five bytes the
// code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stay the
// control characters of the same value: the configuration dialog sends the
// shown description back, and they go back as the bytes the unit holds.
constexpr size_t kNetDeviceTextLimit = 80;
std::string NetDeviceDisplayText(std::string_view peerText);

struct CNetDevice {
    static constexpr size_t kMaxName = 48; // bytes (characters) of a name that go out in a request

    int32_t m_bValid = 0;
    uint8_t m_byFieldMask = 0;
    std::array<uint8_t, 6> m_abyMac{};
    uint32_t m_nIpAddress = 0;    // host order
    uint32_t m_nNewIpAddress = 0;
    uint32_t m_nNetMask = 0;
    uint32_t m_nGateway = 0;
    std::string m_strName; // bytes of the text code page, one a character, as the unit holds them
    uint8_t m_byEthernetMode = 0;
    uint8_t m_byEthernetState = 0;
    uint32_t m_nPrimaryMaster = 0;
    uint32_t m_nBackupMaster = 0;
    uint16_t m_wOptions = 0;
    int32_t m_bBound = 0;
    uint8_t m_byReplyType = 0;
    uint8_t m_byStatus = 0;
    std::string m_strText; // the same

    // "0A:1B:..." upper-case hexadecimal.
    std::string MacText() const;
    // Dotted m_nIpAddress.
    std::string AddressText() const;
    // MAC bytes 2 to 5 as a little-endian number (byte 2 lowest): one key per
    // unit, whatever its first two MAC bytes.
    uint32_t UnitKey() const;
    // Option bit 2 with a non-zero address: the address, mask and gateway
    // cannot be changed.
    bool AddressLocked() const { return m_bValid && (m_wOptions & kNetDeviceOptionAddressLocked) && m_nIpAddress != 0; }
    // The description and version text as they may be shown.
    std::string DisplayName() const { return NetDeviceDisplayText(m_strName); }
    std::string DisplayText() const { return NetDeviceDisplayText(m_strText); }
};

// A set-configuration answer counts only from the unit being configured: the
// protocol matches by type alone, so a stray or foreign answer must not be
// taken as "settings taken".
bool IsConfigurationAnswerFor(const CNetDevice& answer, const CNetDevice& unit);
