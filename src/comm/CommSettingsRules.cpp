/*
 * Turns the stored connection texts into the dialog's settings and back, builds the combo box
 * entries and settles the speed and protocol of the auxiliary ports. Loading reads the profile and
 * hands the raw texts to InterpretConnectionSettings, which touches no profile itself; saving
 * derives the type text again from mode and port. The auxiliary port functions take a setting and
 * return a corrected one, keeping the rule that a port without a protocol has no speed. Nothing
 * here keeps state between calls: it lives in the caller's structures, the profile and the link's
 * context.
 */
#include "comm/CommSettingsRules.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "comm/MEROComm.h"
#include "comm/SerialComm.h"
#include "platform/Profile.h"
#include "platform/TextFormat.h"

namespace {
constexpr const char* kDefaultComPort = "COM1";
constexpr const char* kDefaultBaudRate = "38400";
// Where the intercom profile keeps the auxiliary ports.
constexpr const char* kAuxPortSection = "resources";
constexpr const char* kAuxBaudValue = "AuxPortBaudRate%1";
constexpr const char* kAuxProtocolValue = "AuxPortProtocol%1";

// Compares without regard to case. The sizes must be compared first, because std::equal reads as
// many characters of b as a has. The unsigned char parameters keep toupper from getting a negative
// value.
bool SameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::toupper(x) == std::toupper(y);
           });
}

std::string Section()
{
    return IntercomSection(ConnKey::kSection);
}
} // namespace

bool IsNulPort(const std::string& comPort)
{
    return SameText(comPort, kNulPort);
}

// In USB and network mode the port text is ignored, so a leftover "NUL" asks no question there.
bool NeedsNulConfirmation(int mode, const std::string& comPort)
{
    return mode == kCommModeSerial && IsNulPort(comPort);
}

CommDialogSettings InterpretConnectionSettings(const std::string& connectionType, const std::string& comPort,
                                               const std::string& baudRate, const std::string& netAddress,
                                               const std::string& partnerAddress,
                                               const std::string& connectToPartner)
{
    CommDialogSettings s;
    s.comPort = comPort;
    // Text that is no number gives 0, which BaudEntryIndex answers with -1, so no rate is
    // selected.
    s.baudRate = std::atoi(baudRate.c_str());
    s.netAddress = netAddress;
    s.partnerAddress = partnerAddress;
    s.connectToPartner = connectToPartner == "Y";
    // With no type stored the port text decides: type "" with port "NET" gives network mode, and
    // the port then falls back to "COM1".
    const std::string type = connectionType.empty() ? comPort : connectionType;
    if (SameText(type, "USB"))
        s.mode = kCommModeUsb;
    else if (SameText(type, "NET"))
        s.mode = kCommModeNetwork;
    else
        s.mode = kCommModeSerial;
    // The type wins over the port here: type "NUL" with port "COM3" opens as serial on "NUL".
    if (s.mode == kCommModeSerial && SameText(type, kNulPort))
        s.comPort = kNulPort;
    // "ComPort" of "NET" or "USB" named the link, not a port.
    if (s.mode != kCommModeSerial && SameText(s.comPort, type))
        s.comPort = kDefaultComPort;
    // Runs last so that a stored "Y" cannot select a partner that is empty or forgotten.
    if (!IsPartnerKnown(s.partnerAddress))
        s.connectToPartner = false;
    return s;
}

CommDialogSettings LoadCommDialogSettings()
{
    const std::string section = Section();
    const std::string port = GetProfileString(section, ConnKey::kComPort, kDefaultComPort);
    const std::string baud = GetProfileString(section, ConnKey::kBaudRate, kDefaultBaudRate);
    const std::string net = GetProfileString(section, ConnKey::kNetAddress, "");
    const std::string partner = GetProfileString(section, ConnKey::kPartnerAddress, "");
    const std::string toPartner = GetProfileString(section, ConnKey::kConnectToPartner, "N");
    const std::string type = GetProfileString(section, ConnKey::kConnectionType, "");
    return InterpretConnectionSettings(type, port, baud, net, partner, toPartner);
}

// Only port and speed are replaced, and the port is taken as stored, without the rules of
// InterpretConnectionSettings; mode and addresses keep what the user has entered.
void ReloadPortAndBaud(CommDialogSettings& settings)
{
    const std::string section = Section();
    settings.comPort = GetProfileString(section, ConnKey::kComPort, kDefaultComPort);
    settings.baudRate = std::atoi(GetProfileString(section, ConnKey::kBaudRate, kDefaultBaudRate).c_str());
}

// "NUL" gets a type of its own, so that the next load sets the port to "NUL" from the type alone.
// Any other serial port, device paths included, is stored as "SERIAL".
std::string ConnectionTypeText(int mode, const std::string& comPort)
{
    if (mode == kCommModeUsb)
        return "USB";
    if (mode == kCommModeNetwork)
        return "NET";
    return IsNulPort(comPort) ? "NUL" : "SERIAL";
}

// The port and speed are written in USB and network mode too, so they are still there when the
// user goes back to serial.
void SaveCommDialogSettings(const CommDialogSettings& s)
{
    const std::string section = Section();
    WriteProfileString(section, ConnKey::kConnectionType, ConnectionTypeText(s.mode, s.comPort));
    WriteProfileString(section, ConnKey::kComPort, s.comPort);
    WriteProfileString(section, ConnKey::kBaudRate, std::to_string(s.baudRate));
    WriteProfileString(section, ConnKey::kNetAddress, s.netAddress);
    WriteProfileString(section, ConnKey::kPartnerAddress, s.partnerAddress);
    WriteProfileString(section, ConnKey::kConnectToPartner, s.connectToPartner ? "Y" : "N");
}

std::vector<CommComboEntry> PortEntries(const std::string& storedPort, const std::vector<SerialPortInfo>& present)
{
    std::vector<CommComboEntry> entries;
    entries.push_back({storedPort, 0, {}});
    static const char* const kPorts[] = {"COM1", "COM2", "COM3", "COM4"};
    for (int i = 0; i < 4; ++i) {
        // The stored port keeps its own spelling and takes over the item data: stored "com2" gives
        // entry 0 "com2" with data 2, followed by COM1, COM3 and COM4.
        if (SameText(storedPort, kPorts[i])) {
            entries[0].data = i + 1;
            continue;
        }
        entries.push_back({kPorts[i], i + 1, {}});
    }
    // A device already offered under a name of its own ("COM1" is
    // /dev/ttyS0) is not offered twice.
    const auto listed = [&entries](const std::string& device) {
        // Entries are compared by the device they resolve to, not by their text. A name with no
        // device path becomes an empty string, which matches no real device. The list is held by
        // reference, so devices added by the loop below are looked at as well.
        for (const auto& e : entries)
            if (SerialDevicePath(e.value.empty() ? e.text : e.value).value_or("") == device)
                return true;
        return false;
    };
    for (const SerialPortInfo& port : present)
        if (!listed(port.device))
            entries.push_back({SerialPortLabel(port), 0, port.device});
    return entries;
}

// The match is exact, case included, and the first one wins. A device entry returns its path
// rather than its label; text that matches nothing is taken as typed by the user.
std::string PortOfText(const std::vector<CommComboEntry>& entries, const std::string& text)
{
    for (const auto& e : entries)
        if (e.text == text)
            return e.value.empty() ? e.text : e.value;
    return TrimWhiteSpace(text);
}

std::vector<CommComboEntry> BaudEntries()
{
    return {{"9600 bps", 9600}, {"19.2 kbps", 19200}, {"38.4 kbps", 38400}};
}

int BaudEntryIndex(int baudRate)
{
    const auto entries = BaudEntries();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].data == baudRate)
            return int(i);
    return -1;
}

// Both an empty text and the kForgottenPartner mark count as no partner. The comparison is by
// text, so another spelling of the same address would count as known.
bool IsPartnerKnown(const std::string& partnerAddress)
{
    return !partnerAddress.empty() && partnerAddress != kForgottenPartner;
}

std::string PartnerText(const std::string& partnerAddress)
{
    return IsPartnerKnown(partnerAddress) ? partnerAddress : kNoPartnerText;
}

std::vector<CommComboEntry> AuxBaudEntries()
{
    return {{"Disabled", -1}, {"9600 bps", 0}, {"19.2 kbps", 1}, {"38.4 kbps", 2}};
}

// Only the two known protocol bits count. A port with protocols 0 and speed index 2 shows -1, and
// so does one whose stored index lies outside 0 to 2.
int AuxShownBaudIndex(const AuxPortSetting& port)
{
    if ((port.protocols & 0x03) == 0 || port.baudIndex < 0 || port.baudIndex > 2)
        return -1;
    return port.baudIndex;
}

AuxPortSetting ChooseAuxBaud(AuxPortSetting port, int itemData)
{
    if (itemData < 0 || itemData > 2) {
        port.baudIndex = -1;
        port.protocols = 0;
        return port;
    }
    port.baudIndex = itemData;
    // A speed needs a protocol to be of use: choosing 2 with protocols 0 gives protocols 1, while
    // a port already at protocols 2 keeps it.
    if ((port.protocols & 0x03) == 0)
        port.protocols |= AuxPortSetting::kQorvixProtocol;
    return port;
}

// The speed shown goes before the stored one, which fills in when a protocol was just switched on
// and the combo still shows none. Command line alone with shown -1 and stored 1 gives protocols 2
// and speed 1; if neither index is in range the speed stays -1.
AuxPortSetting PendingAuxPort(bool qorvix, bool commandLine, int shownBaudIndex, int storedBaudIndex)
{
    AuxPortSetting p;
    p.protocols = (qorvix ? AuxPortSetting::kQorvixProtocol : 0) |
                  (commandLine ? AuxPortSetting::kCommandLineProtocol : 0);
    if (p.protocols == 0)
        p.baudIndex = -1;
    else if (shownBaudIndex >= 0 && shownBaudIndex <= 2)
        p.baudIndex = shownBaudIndex;
    else
        p.baudIndex = (storedBaudIndex >= 0 && storedBaudIndex <= 2) ? storedBaudIndex : -1;
    return p;
}

void SaveAuxPortSettings(const std::array<AuxPortSetting, 2>& ports)
{
    const std::string section = IntercomSection(kAuxPortSection);
    for (size_t port = 0; port < ports.size(); ++port) {
        const std::string number = std::to_string(port);
        WriteProfileInt(section, FormatText(kAuxBaudValue, {number}), ports[port].baudIndex);
        WriteProfileInt(section, FormatText(kAuxProtocolValue, {number}), ports[port].protocols);
    }
}

// The default of 0 alone would mean 9600, but the protocols default to 0 as well, so
// AuxShownBaudIndex shows a port that was never saved as disabled.
std::array<AuxPortSetting, 2> LoadAuxPortSettings()
{
    const std::string section = IntercomSection(kAuxPortSection);
    std::array<AuxPortSetting, 2> ports{};
    for (size_t port = 0; port < ports.size(); ++port) {
        const std::string number = std::to_string(port);
        ports[port].baudIndex = GetProfileInt(section, FormatText(kAuxBaudValue, {number}), 0);
        ports[port].protocols = GetProfileInt(section, FormatText(kAuxProtocolValue, {number}), 0);
    }
    return ports;
}

void SetAuxPortsToSend(CMEROComm& link, const std::array<AuxPortSetting, 2>& ports)
{
    // Both ports are filled in within one WithContext call. This only places the values in the
    // frame data; it sends nothing itself.
    link.WithContext([&](RequestContext& context) {
        for (size_t port = 0; port < ports.size(); ++port) {
            context.frame.auxBaud[port] = uint8_t(ports[port].baudIndex);
            context.frame.auxProtocol[port] = uint8_t(ports[port].protocols);
        }
    });
}

bool IsAdvancedAvailable(bool online, bool severalSessions, bool server, bool view)
{
    return online && severalSessions && !server && !view;
}
