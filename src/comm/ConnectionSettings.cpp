// The connection settings of the intercom profile, the opening of the chosen
// link, and the two controllers of a redundant network intercom.

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include "comm/MEROComm.h"
#include "comm/MsgFrame.h"
#include "comm/SerialComm.h"
#include "comm/SerialPorts.h"
#include "comm/UdpComm.h"
#include "comm/UsbComm.h"
#include "platform/UserPrompt.h"
#include "platform/Profile.h"
#include "platform/TextFormat.h"

namespace {
constexpr const char* kDefaultComPort = "COM1";
constexpr const char* kDefaultBaudRate = "38400";
constexpr std::chrono::milliseconds kUdpReadTimeout{1000};
constexpr const char* kTextComPortMissing = "The COM port specified is not available";
constexpr const char* kTextBadBaudRate = "The Baud Rate specified is not valid";
// The port text, then the device and why it did not open.
constexpr const char* kTextSerialOpenFailed = "%1.\n%2: %3.";

std::string Upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

// Unlike the dialog, which treats "NUL" as a serial port, this gives it a type of its own, so
// OpenConnection opens nothing for it. Unknown text, a device path for example, means serial.
int TypeOf(const std::string& text)
{
    const std::string u = Upper(text);
    if (u == "USB")
        return kConnUsb;
    if (u == "NET")
        return kConnNetwork;
    if (u == "NUL")
        return kConnNone;
    return kConnSerial;
}

// The address goes into in_addr as it is, since both are in network byte order; swapping the bytes
// would print it reversed.
std::string Dotted(uint32_t addressNetworkOrder)
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{};
    a.s_addr = addressNetworkOrder;
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

std::string Section()
{
    return IntercomSection(ConnKey::kSection);
}
} // namespace

// Returns an IPv4 address in network byte order, or kNoAddress for empty text or a name that does
// not resolve. Dotted text is tried first and needs no name lookup; for a host name getaddrinfo
// can block the caller for as long as the resolver takes.
uint32_t CMEROComm::ResolveHost(const std::string& text)
{
    if (text.empty())
        return kNoAddress;
    in_addr a{};
    if (inet_pton(AF_INET, text.c_str(), &a) == 1)
        return a.s_addr;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(text.c_str(), nullptr, &hints, &found) != 0 || !found)
        return kNoAddress;
    // The first result is used. The cast holds because the hints admit only AF_INET, and the
    // address is copied out before the list is freed.
    const uint32_t address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return address;
}

// Has to run before OpenConnection, which works from the members set here. The addresses are
// resolved whatever the type is, so a stored host name can cause a lookup even for a serial link.
void CMEROComm::LoadConnectionSettings()
{
    const std::string section = Section();
    m_comPort = GetProfileString(section, ConnKey::kComPort, kDefaultComPort);
    m_baudRate = std::atoi(GetProfileString(section, ConnKey::kBaudRate, kDefaultBaudRate).c_str());
    const std::string net = GetProfileString(section, ConnKey::kNetAddress, "");
    const std::string partner = GetProfileString(section, ConnKey::kPartnerAddress, "");
    m_netAddress = net.empty() ? kNoAddress : ResolveHost(net);
    m_partnerAddress = partner.empty() ? kNoAddress : ResolveHost(partner);
    m_connectToPartner = GetProfileString(section, ConnKey::kConnectToPartner, "N") == "Y";
    const std::string type = GetProfileString(section, ConnKey::kConnectionType, "");
    // An empty type falls back to the port text, so port "NET" without a type gives a network
    // link.
    m_connectionType = TypeOf(type.empty() ? m_comPort : type);
    if (!type.empty() && m_connectionType == kConnNone)
        m_comPort = "NUL";
}

// Picks the driver source by the same rule as OpenConnection: a factory that has been set replaces
// LoadUsbDriver.
bool CMEROComm::IsUsbDriverAvailable() const
{
    return (m_usbDriverFactory ? m_usbDriverFactory : LoadUsbDriver)() != nullptr;
}

bool CMEROComm::OpenConnection(MessageTarget* owner)
{
    // Cleared before the choice, so that a failed or refused opening leaves neither flag standing
    // from an earlier link.
    m_networkLink = false;
    m_usbLink = false;
    switch (m_connectionType) {
    case kConnUsb:
        Open(std::make_unique<CCommUSB>(owner, m_usbDriverFactory ? m_usbDriverFactory : LoadUsbDriver), owner, true);
        m_usbLink = true;
        return true;
    case kConnNetwork: {
        // An address that did not resolve stays "none": the link is not
        // opened towards the broadcast address.
        const uint32_t target = m_connectToPartner ? m_partnerAddress : m_netAddress;
        // The alternative is the controller not being opened: with the partner as target it is the
        // main address, else the partner. SwitchToAlternate relies on it.
        m_alternative = m_connectToPartner ? m_netAddress : m_partnerAddress;
        auto udp = std::make_unique<CCommUDP>(owner, m_udpPort);
        udp->SetReadTimeout(kUdpReadTimeout);
        std::string error;
        // The address is tested first, so Open is not called without one. In that case the message
        // is supplied here; otherwise it is the text Open left in error.
        if (target == kNoAddress || !udp->Open(error, target)) {
            if (target == kNoAddress)
                error = "The network address of the intercom is not valid";
            ShowMessage(error, PromptButtons::Ok, PromptIcon::Error);
            return false;
        }
        m_networkLink = true;
        Open(std::move(udp), owner, true);
        return true;
    }
    case kConnSerial: {
        // The port is opened before its timeouts and speed are set. Until the link is handed to
        // Open it belongs to this block, so each failure destroys it on return.
        auto serial = std::make_unique<CCommSerial>(owner);
        std::string failure;
        if (serial->Open(m_comPort) != LINK_OK) {
            // Name the device and the reason: a missing adapter, one in use,
            // or a user outside the dialout group each want another remedy.
            const std::string device = SerialDevicePath(m_comPort).value_or(m_comPort);
            failure = FormatText(kTextSerialOpenFailed, {kTextComPortMissing, device, SerialOpenReason(serial->OpenError())});
        } else {
            // The timeouts depend on the speed. A rate without a timeout set, a failed SetTimeouts
            // and a failed SetBaudRate all end in the same message, and the order of the tests
            // keeps t from being used while empty.
            const auto t = SerialLinkTimeouts(m_baudRate);
            if (!t || serial->SetTimeouts(t->interval, t->readMultiplier, t->readConstant, t->writeMultiplier,
                                          t->writeConstant) != LINK_OK ||
                serial->SetBaudRate(m_baudRate) != LINK_OK)
                failure = kTextBadBaudRate;
        }
        if (!failure.empty()) {
            ShowMessage(failure, PromptButtons::Ok, PromptIcon::Warning);
            return false;
        }
        Open(std::move(serial), owner, true);
        // The read budget is shared state under m_stateLock; the lock is taken only after Open has
        // returned, not held across it.
        std::lock_guard guard(m_stateLock);
        m_readAgainBudget = 5;
        return true;
    }
    // The "NUL" type ends here: no link and no message, since having none was the user's choice.
    default:
        return false;
    }
}

bool CMEROComm::SwitchToAlternate()
{
    // Other link types have no second controller, so the switch is refused for them. An
    // alternative of 0 is refused as well: that is what a stored partner of all zeros resolves to.
    CCommUDP* udp = UdpLink();
    // No partner known: an all-ones alternative is not a controller.
    if (!udp || m_alternative == 0 || m_alternative == kNoAddress)
        return false;
    if (!udp->SwapDestination(m_alternative))
        return false;
    // The link ID came from the controller just left, so the frame goes back to having none before
    // it talks to the other one.
    if (auto* f = UdpFrame())
        f->SetLinkId(Frame::kNoLinkIdYet);
    return true;
}

// Makes the settings follow the controller that really answered. A known address only turns the
// partner choice, and the profile is written only when that choice changes. An unknown address
// becomes the main one, and the old partner is dropped because nothing ties it to the new
// controller.
void CMEROComm::RememberAnsweringAddress(uint32_t address)
{
    const std::string section = Section();
    if (address == m_netAddress) {
        if (m_connectToPartner) {
            m_connectToPartner = false;
            WriteProfileString(section, ConnKey::kConnectToPartner, "N");
        }
    } else if (address == m_partnerAddress) {
        if (!m_connectToPartner) {
            m_connectToPartner = true;
            WriteProfileString(section, ConnKey::kConnectToPartner, "Y");
        }
    } else {
        m_netAddress = address;
        m_partnerAddress = kNoAddress;
        m_connectToPartner = false;
        WriteProfileString(section, ConnKey::kNetAddress, Dotted(address));
        // Stored as empty text, which LoadConnectionSettings reads back as kNoAddress.
        WriteProfileString(section, ConnKey::kPartnerAddress, "");
        WriteProfileString(section, ConnKey::kConnectToPartner, "N");
        std::lock_guard guard(m_stateLock);
        m_alternative = kNoAddress;
    }
}

// The first address decides which controller counts as connected, and the second is the other one.
// Stored main A and partner B, called with (B, C), keeps B as partner, selects it and makes C the
// main address. Called with (C, A), where the first is unknown, it stores C as main and A as
// partner.
void CMEROComm::RememberControllerAddresses(uint32_t a, uint32_t b)
{
    const std::string section = Section();
    if (a == m_netAddress) {
        if (m_connectToPartner) {
            m_connectToPartner = false;
            WriteProfileString(section, ConnKey::kConnectToPartner, "N");
        }
        if (b != m_partnerAddress) {
            m_partnerAddress = b;
            WriteProfileString(section, ConnKey::kPartnerAddress, Dotted(b));
        }
    } else if (a == m_partnerAddress) {
        if (!m_connectToPartner) {
            m_connectToPartner = true;
            WriteProfileString(section, ConnKey::kConnectToPartner, "Y");
        }
        if (b != m_netAddress) {
            m_netAddress = b;
            WriteProfileString(section, ConnKey::kNetAddress, Dotted(b));
        }
    } else {
        m_netAddress = a;
        m_partnerAddress = b;
        m_connectToPartner = false;
        WriteProfileString(section, ConnKey::kNetAddress, Dotted(a));
        WriteProfileString(section, ConnKey::kPartnerAddress, Dotted(b));
        WriteProfileString(section, ConnKey::kConnectToPartner, "N");
    }
    std::lock_guard guard(m_stateLock);
    // In each of the three cases this comes out as b, the controller not in use, so a later
    // SwitchToAlternate goes to the right one.
    m_alternative = m_connectToPartner ? m_netAddress : m_partnerAddress;
}
