#pragma once
// What the Ethernet setup of the two master controllers shows and allows:
// the group titles, which check boxes and address fields may be edited, and
// which controllers a write changes. The left controller is the first
// (active by default), the right one the second (standby).

#include <array>
#include <cstdint>
#include <string>

class CIntercom;

constexpr int kEthernetLeft = 0;
constexpr int kEthernetRight = 1;

// Capability bits that shape the dialog.
constexpr int kCapabilityControllerPair = 1;     // the intercom reports its active controller
constexpr int kCapabilitySingleController = 65;  // one master controller only
constexpr int kCapabilityEditBothControllers = 69;
constexpr int kCapabilityEditStandbyOnly = 88;

struct EthernetLayout {
    std::array<std::string, 2> titles;
    // Capability 65: one group titled "Master Controller", the right one gone.
    bool singleController = false;
    std::array<bool, 2> active{};
};

// activeController: the document's number of the active controller (1 left,
// 2 right, anything else none).
EthernetLayout EthernetLayoutFor(const CIntercom& intercom, int activeController);

// The side's "Use DHCP" box: the controller answered and is shown.
bool EthernetDhcpEditable(const EthernetLayout& layout, int side, uint32_t presence);
// The side's address fields: DHCP off, the controller answered, and either
// both controllers may be edited or (capability 88) this is the standby one.
bool EthernetAddressesEditable(const CIntercom& intercom, const EthernetLayout& layout, int side, uint32_t presence,
                               bool dhcp);

// The controllers a write changes: the changed ones the intercom reported.
uint32_t EthernetSendMask(bool leftChanged, bool rightChanged, uint32_t presence);
