/*
 * Turns the state of a view and its selection into the next step of a firmware download, plus the
 * card code to download with. The result starts as Nothing, so each early return of the untouched
 * result means a silent stop. Restrictions are tested before the selection, so a restricted user
 * gets the message even with no row selected.
 */
#include "ui/FirmwareGate.h"

namespace {

// Multi-page view kinds.
constexpr int kViewMasterController = 0;
constexpr int kViewSlots = 1;
constexpr int kViewPorts = 2;
constexpr int kViewKeyboards = 9;

} // namespace

int FirmwareSlotCode(const FirmwareSlot& slot, bool hasNewBusExpanderCode)
{
    if (slot.busExpander)
        return hasNewBusExpanderCode ? kCardCodeBusExpander : kCardCodeBusExpanderOld;
    // Type 0 and type 1 therefore count as the same card when a selection is compared.
    return slot.cardType == 0 ? 1 : slot.cardType;
}

FirmwareGateResult DecideFirmwareDownload(const FirmwareGateInput& input)
{
    FirmwareGateResult result;
    if (input.restrictionsOn && (!input.restrictionsLoaded || !input.downloadFeatureAllowed)) {
        result.step = FirmwareGateStep::Restricted;
        return result;
    }
    if (input.viewOrServer || input.selectedRows <= 0)
        return result;

    switch (input.viewKind) {
    case kViewMasterController:
    case kViewKeyboards:
        result.cardCode = 0;
        break;
    case kViewPorts:
        result.cardCode = input.variant == 1 ? kCardCodePortVariant1
                          : input.variant == 2 ? kCardCodePortVariant2
                                               : 0;
        break;
    case kViewSlots: {
        if (input.familyFlag || input.selectedSlots.empty())
            return result;
        // The first slot sets the code that the others must match; codes are compared, not the
        // busExpander flags.
        const int first = FirmwareSlotCode(input.selectedSlots.front(), input.hasNewBusExpanderCode);
        for (const FirmwareSlot& slot : input.selectedSlots) {
            if (FirmwareSlotCode(slot, input.hasNewBusExpanderCode) != first) {
                result.step = FirmwareGateStep::MixedTypes;
                return result;
            }
        }
        result.cardCode = first;
        const int busExpanderCode = FirmwareSlotCode(FirmwareSlot{true, 0}, input.hasNewBusExpanderCode);
        // cardCode is already set at this point, so the download can go on with it after a Yes.
        if (first == busExpanderCode && !input.hasBusExpanderDownload) {
            result.step = FirmwareGateStep::AskKla;
            return result;
        }
        break;
    }
    default:
        return result;
    }
    result.step = FirmwareGateStep::PickFile;
    return result;
}
