/*
 * Turns capability bits and the active controller's number into titles and flags for the Ethernet
 * setup, then decides which fields accept edits. EthernetLayoutFor has to run first, because both
 * edit checks read the layout it returns. Presence is a bit mask, 1 for the left controller and 2
 * for the right, and it limits edits and writes alike.
 */
#include "devices/ControllerEthernet.h"

#include "icom/Intercom.h"

EthernetLayout EthernetLayoutFor(const CIntercom& intercom, int activeController)
{
    EthernetLayout layout;
    layout.titles = {"Left Controller", "Right Controller"};
    if (intercom.HasCapability(kCapabilitySingleController)) {
        layout.singleController = true;
        layout.titles[kEthernetLeft] = "Master Controller";
        return layout;
    }
    // An unknown active controller leaves both titles plain.
    if (intercom.HasCapability(kCapabilityControllerPair) && (activeController == 1 || activeController == 2)) {
        layout.active[kEthernetLeft] = activeController == 1;
        layout.active[kEthernetRight] = activeController == 2;
        for (int side : {kEthernetLeft, kEthernetRight})
            layout.titles[size_t(side)] += layout.active[size_t(side)] ? " (Active)" : " (Standby)";
    }
    return layout;
}

bool EthernetDhcpEditable(const EthernetLayout& layout, int side, uint32_t presence)
{
    if (side == kEthernetRight && layout.singleController)
        return false;
    return (presence & (1u << side)) != 0;
}

bool EthernetAddressesEditable(const CIntercom& intercom, const EthernetLayout& layout, int side, uint32_t presence,
                               bool dhcp)
{
    if (dhcp || !EthernetDhcpEditable(layout, side, presence))
        return false;
    if (intercom.HasCapability(kCapabilityEditBothControllers))
        return true;
    // 1 - side is the opposite controller. With neither flagged active this is false for both
    // sides, so capability 88 alone opens no address fields.
    const bool otherActive = layout.active[size_t(1 - side)];
    return otherActive && intercom.HasCapability(kCapabilityEditStandbyOnly);
}

uint32_t EthernetSendMask(bool leftChanged, bool rightChanged, uint32_t presence)
{
    // With both sides changed and presence 2, mask 3 is cut to 2.
    const uint32_t mask = (leftChanged ? 1u : 0u) | (rightChanged ? 2u : 0u);
    return mask & presence;
}
