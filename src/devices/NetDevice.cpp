/*
 * Turns the raw bytes of a network device's answers into texts, selections and status meanings,
 * and holds the checks that tie an answer to its unit. The functions keep no state, and values out
 * of range give an empty text, a null pointer or Ignored rather than an error.
 */
#include "devices/NetDevice.h"

#include <cstdio>

#include "platform/CodePage.h"
#include "platform/TextFormat.h"
#include "ui/Utilities.h"

namespace {

constexpr const char* kEthernetModeTexts[kEthernetModeCount] = {
    "10 Mbps, Half Duplex", "100 Mbps, Half Duplex", "10 Mbps, Full Duplex", "100 Mbps, Full Duplex",
    "Autonegotiate"};
constexpr uint8_t kStateAutoBit = 0x04;
constexpr uint8_t kStateSpeedBits = 0x03;

} // namespace

const char* EthernetModeText(int selection)
{
    return selection >= 0 && selection < kEthernetModeCount ? kEthernetModeTexts[selection] : "";
}

uint8_t EthernetModeFromState(uint8_t state)
{
    // State 0x05 gives 4, autonegotiate; 0x02 gives 2. Without the auto bit the byte is passed on
    // whole, so it can lie outside the selections.
    return (state & kStateAutoBit) ? uint8_t(kEthernetModeAuto) : state;
}

std::string EthernetStateText(uint8_t state)
{
    // Masking keeps the index within 0 to 3: state 0x05 reads "100 Mbps, Half Duplex (auto)".
    std::string text = EthernetModeText(state & kStateSpeedBits);
    if (state & kStateAutoBit)
        text += " (auto)";
    return text;
}

const char* ConfigurationFailureText(uint8_t status)
{
    switch (status) {
    case NetConfigStatus::EepromFailure: return "EEPROM Failure: Changes not applied!";
    case NetConfigStatus::BadParameter: return "Bad Parameter: Changes not applied!";
    case NetConfigStatus::BadCrc: return "Bad CRC: Changes not applied!";
    // Null covers both taken and meaningless statuses, so callers must test the pointer before
    // showing it.
    default: return nullptr;
    }
}

// CFirmwareUdpTransfer::OnAnswer switches on the same raw numbers itself, so a changed meaning has
// to be changed in both places.
NetDownloadStatus DownloadStatusMeaning(uint8_t status)
{
    switch (status) {
    case 0:
    case 9: return NetDownloadStatus::Accepted;
    case 1: return NetDownloadStatus::AlreadyLoading;
    case 2: return NetDownloadStatus::AbortConfirmed;
    case 4: return NetDownloadStatus::TooBig;
    case 5: return NetDownloadStatus::BadSignature;
    case 6: return NetDownloadStatus::BadCrc;
    case 7: return NetDownloadStatus::Failed;
    case 8: return NetDownloadStatus::SendError;
    case 10: return NetDownloadStatus::Saved;
    default: return NetDownloadStatus::Ignored;
    }
}

std::string NetDeviceDisplayText(std::string_view peerText)
{
    // The cut comes before the conversion, while one byte is still one character; cutting UTF-8
    // could split a character.
    return CodePageToUtf8(ShownPlainText(peerText.substr(0, kNetDeviceTextLimit)));
}

std::string CNetDevice::MacText() const
{
    // Six pairs of digits, five colons and the terminating zero make 18.
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", m_abyMac[0], m_abyMac[1], m_abyMac[2],
                  m_abyMac[3], m_abyMac[4], m_abyMac[5]);
    return text;
}

std::string CNetDevice::AddressText() const { return IPAddressToString(m_nIpAddress); }

uint32_t CNetDevice::UnitKey() const
{
    // The casts come before the shifts because a byte would otherwise be shifted as a signed int.
    // MAC 00:11:22:33:44:55 gives 0x55443322.
    return uint32_t(m_abyMac[2]) | uint32_t(m_abyMac[3]) << 8 | uint32_t(m_abyMac[4]) << 16 |
           uint32_t(m_abyMac[5]) << 24;
}

bool IsConfigurationAnswerFor(const CNetDevice& answer, const CNetDevice& unit)
{
    // Compares the MAC, not the IP address, since the request itself may have changed the latter.
    return answer.m_bValid && answer.m_byReplyType == (NetDeviceRequest::SetConfiguration | NetDeviceRequest::kAnswerBit) &&
           answer.m_abyMac == unit.m_abyMac;
}
