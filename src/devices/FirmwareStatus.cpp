/*
 * Looks up the text line for a firmware status code and narrows the words a card answers to known
 * failure codes. A received word goes through CardAnswerStatus first, and its result is a code
 * that FirmwareStatusText accepts. kUnknown and kWorkerEnded have no table entry, so both give the
 * fallback text.
 */
#include "devices/FirmwareStatus.h"

#include "platform/TextFormat.h"

namespace {
struct Entry {
    uint32_t code;
    const char* text;
};

// The program's own texts, "an LUMO" included.
constexpr Entry kTexts[] = {
    {FirmwareStatus::kContacting, "Contacting target %1..."},
    {FirmwareStatus::kSendingImage, "Sending image to target %1..."},
    {FirmwareStatus::kSaving, "Waiting while target %1 saves image..."},
    {FirmwareStatus::kComplete, "Download complete."},
    {FirmwareStatus::kAborted, "Download aborted by user."},
    {FirmwareStatus::kAborting, "Aborting..."},
    {FirmwareStatus::kCorruptHeader, "Corrupt header received by target %1."},
    {FirmwareStatus::kInvalidSignature, "Invalid signature received by target %1."},
    {FirmwareStatus::kWrongSlot, "Target %1 mismatch - incorrect slot."},
    {FirmwareStatus::kWrongIntercom, "Target %1 mismatch - incorrect intercom."},
    {FirmwareStatus::kImageTooBig, "Image size too big for target %1."},
    {FirmwareStatus::kTransferFailed, "Image transfer to target %1 failed."},
    {FirmwareStatus::kInvalidCrc, "Invalid image CRC reported by target %1."},
    {FirmwareStatus::kFileCreateError, "File create error reported by target %1."},
    {FirmwareStatus::kFileWriteError, "File write error reported by target %1."},
    {FirmwareStatus::kNoFlashSpace, "Insufficient free flash space on target %1."},
    {FirmwareStatus::kWrongPort, "Target %1 mismatch - incorrect port."},
    {FirmwareStatus::kVirtualKeypanel, "Target %1 is a virtual keypanel"},
    {FirmwareStatus::kTimeout, "Timeout communicating with target %1."},
    {FirmwareStatus::kAlreadyDownloading, "Target %1 is already being downloaded."},
    {FirmwareStatus::kReceiveError, "Error receiving from target %1."},
    {FirmwareStatus::kNotLumoDevice, "Target %1 is not an LUMO device."},
    {FirmwareStatus::kNoSocket, "Could not create socket for target %1."},
    {FirmwareStatus::kNoConnect, "Could not connect to target %1."},
    {FirmwareStatus::kSendError, "Error sending to target %1."},
};
} // namespace

uint32_t CardAnswerStatus(uint32_t word)
{
    // The range test relies on the failure words being numbered without gaps. 0xDEAD0006 passes as
    // it is, while 4 becomes kUnknown; passed through, a card answering 4 would show as "Download
    // complete."
    if (word >= FirmwareStatus::kCorruptHeader && word <= FirmwareStatus::kAlreadyDownloading)
        return word;
    return FirmwareStatus::kUnknown;
}

std::string FirmwareStatusText(uint32_t code, int target)
{
    for (const Entry& e : kTexts) {
        if (e.code != code)
            continue;
        // Without a target the text is returned unformatted, so a "%1" in it would stay visible.
        // Codes whose text names a target therefore need a number other than 0.
        if (target == 0)
            return e.text;
        const std::string number = std::to_string(target);
        return FormatText(e.text, {number});
    }
    return "Unknown error.";
}
