#pragma once
// What the communications dialog decides about the connection settings of
// the intercom profile: how the six stored texts choose the link, which port
// and speed entries it offers, what it writes back on OK, and the rules of
// the two auxiliary serial ports of the intercom. The dialog only draws.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "comm/SerialPorts.h"

class CMEROComm;

// The radio group of the dialog: its index is the connection mode.
enum CommDialogMode : int { kCommModeSerial = 0, kCommModeUsb = 1, kCommModeNetwork = 2 };

// The port name that means "no link"; queued changes then never leave.
constexpr const char* kNulPort = "NUL";
// What the partner text shows when no partner controller is known.
constexpr const char* kNoPartnerText = "n/a";
// A partner address that the user's new main address made meaningless.
constexpr const char* kForgottenPartner = "0.0.0.0";

struct CommDialogSettings {
    int mode = kCommModeSerial;
    std::string comPort = "COM1";
    int baudRate = 38400;
    std::string netAddress;
    std::string partnerAddress;
    bool connectToPartner = false;

    friend bool operator==(const CommDialogSettings&, const CommDialogSettings&) = default;
};

// The six stored texts as the dialog opens them: an empty type takes the
// port's text; "USB" and "NET" choose their mode (a port text equal to the
// type becomes "COM1"); anything else is serial, and "NUL" makes the port
// "NUL". A port text is otherwise kept as stored, so a device path such as
// "/dev/ttyUSB0" or a pseudo-terminal stays the port.
CommDialogSettings InterpretConnectionSettings(const std::string& connectionType, const std::string& comPort,
                                               const std::string& baudRate, const std::string& netAddress,
                                               const std::string& partnerAddress,
                                               const std::string& connectToPartner);
// Reads the six values of the profile (a missing one is written back with
// its default) and interprets them.
CommDialogSettings LoadCommDialogSettings();
// Reads "ComPort" and "BaudRate" again (the user refused "NUL").
void ReloadPortAndBaud(CommDialogSettings& settings);
// The stored "ConnectionType" for a mode and port text.
std::string ConnectionTypeText(int mode, const std::string& comPort);
// Writes the six values.
void SaveCommDialogSettings(const CommDialogSettings& settings);

bool IsNulPort(const std::string& comPort);
// Serial OK on the "NUL" port needs the user's confirmation.
bool NeedsNulConfirmation(int mode, const std::string& comPort);

// One entry of a combo box: its text, item data and, where the text is not
// what is stored, the value to store.
struct CommComboEntry {
    CommComboEntry() = default;
    CommComboEntry(std::string t, int d, std::string v = {}) : text(std::move(t)), data(d), value(std::move(v)) {}

    std::string text;
    int data = 0;
    std::string value; // empty: the text
    friend bool operator==(const CommComboEntry&, const CommComboEntry&) = default;
};
// The stored port first (item data 0), then "COM1" to "COM4" (1 to 4), a
// name equal to the stored one (any case) not twice, then the serial devices
// of this machine (item data 0, the device as the value, its by-id name in
// the text) that no entry before names. The stored port is entry 0.
std::vector<CommComboEntry> PortEntries(const std::string& storedPort,
                                        const std::vector<SerialPortInfo>& present = {});
// The port a typed or chosen text stands for: a listed entry's value, else
// the text without surrounding blanks.
std::string PortOfText(const std::vector<CommComboEntry>& entries, const std::string& text);
std::vector<CommComboEntry> BaudEntries();
// The entry of a rate; -1 when the rate is none of the three.
int BaudEntryIndex(int baudRate);

// Partner text: "n/a" for no partner, else the address.
bool IsPartnerKnown(const std::string& partnerAddress);
std::string PartnerText(const std::string& partnerAddress);

// An auxiliary serial port of the intercom (J9 or J10): protocol bits and a
// speed index (-1 disabled, 0 9600, 1 19200, 2 38400).
struct AuxPortSetting {
    static constexpr int kQorvixProtocol = 0x01;
    static constexpr int kCommandLineProtocol = 0x02;
    int protocols = 0;
    int baudIndex = -1;
    friend bool operator==(const AuxPortSetting&, const AuxPortSetting&) = default;
};
// "Disabled", then the three rates with item data 0 to 2.
std::vector<CommComboEntry> AuxBaudEntries();
// The speed index a port shows: -1 ("Disabled") while no protocol is on.
int AuxShownBaudIndex(const AuxPortSetting& port);
// A speed chosen in the port's combo (item data): "Disabled" turns both
// protocols off; a rate while both are off turns the first one on.
AuxPortSetting ChooseAuxBaud(AuxPortSetting port, int itemData);
// The value sent from the dialog's check boxes: a speed only while a
// protocol is on; stored is the frame's speed for a port whose combo shows none.
AuxPortSetting PendingAuxPort(bool qorvix, bool commandLine, int shownBaudIndex, int storedBaudIndex);
// The two ports as the intercom profile keeps them: the integers
// "AuxPortBaudRate%d" and "AuxPortProtocol%d" (0 and 1) of its "resources"
// key. Loading reads each with default 0 and writes the value read back.
void SaveAuxPortSettings(const std::array<AuxPortSetting, 2>& ports);
std::array<AuxPortSetting, 2> LoadAuxPortSettings();
// Makes the ports the settings the link's next auxiliary ports message
// carries: a speed code and a protocol code, one byte each ("Disabled"
// travels as 0xFF).
void SetAuxPortsToSend(CMEROComm& link, const std::array<AuxPortSetting, 2>& ports);
// "Advanced..." is offered only ONLINE to an intercom with several sessions
// (capability 24) and neither in SERVER nor VIEW state.
bool IsAdvancedAvailable(bool online, bool severalSessions, bool server, bool view);
