/*
 * Turns one search answer into the dialog's display texts and decides whether that intercom can be
 * picked. Each text passes through one helper that cleans it and adds the trailing blank.
 */
#include "devices/IcomSearchText.h"

#include "platform/TextFormat.h"

std::string IcomDeviceTypeText(int deviceType)
{
    switch (deviceType) {
    case 1: return "QR-2000";
    case 2: return "Dalvex Intercom";
    case 3: return "NVQ-e System Controller";
    default: return "Unknown device type";
    }
}

IcomSearchDetails IcomSearchDetailTexts(const CIcomSearchResult& result)
{
    // Names and descriptions come from the network: shown without their
    // control characters.
    auto field = [](const std::string& text) { return ShownPlainText(text) + ' '; };
    IcomSearchDetails d;
    d.name = field(result.m_strName);
    d.type = field(IcomDeviceTypeText(result.m_nDeviceType));
    d.status = field(result.m_bActive ? "Active" : "Standby");
    d.address = field(DottedAddress(result.m_nAddress));
    d.partner = field(result.m_nPartnerAddress == 0 ? std::string() : DottedAddress(result.m_nPartnerAddress));
    // Only the low 16 bits of each count are shown: 3 of 8 gives "3/8 Available".
    d.connections = field(FormatText("%1/%2 Available", {std::to_string(result.m_nAvailable & 0xFFFF),
                                                         std::to_string(result.m_nTotal & 0xFFFF)}));
    d.description = field(result.m_strDescription);
    return d;
}

bool IsChoosableIcom(const CIcomSearchResult& result)
{
    // Excludes types 0 and 1 only, so an active device of type 7 is choosable although its type
    // text is unknown.
    return result.m_bActive && result.m_nDeviceType != 0 && result.m_nDeviceType != 1;
}
