#pragma once
// Where the firmware download sends each target of network audio cards
// and of the devices behind their channels: the address, read from the
// document's card records on the window thread before the transfer starts,
// and the position the target expects in the transfer's header.

#include <cstdint>
#include <vector>

#include "devices/FirmwareTcpTransfer.h"

class CBitArray;
class CIntercom;
class CMEROeditDoc;

// The header signature of a card type (5, 128 or 129).
uint16_t FirmwareTcpSignature(int cardType, const CIntercom& icom);
// Target bit t of a card type: card type 5 names card slot t + 1, 128 and
// 129 port t + 1 (the device behind the port's card channel). Unresolved
// when the slot is not a network audio card slot holding such a card with
// its record, or the port is not a channel of one.
TcpFirmwareTarget ResolveFirmwareTcpTarget(CMEROeditDoc& doc, const CIntercom& icom, int cardType, int t);
// Every set bit of targets in ascending order.
std::vector<TcpFirmwareTarget> ResolveFirmwareTcpTargets(CMEROeditDoc& doc, const CIntercom& icom, int cardType,
                                                         const CBitArray& targets);
