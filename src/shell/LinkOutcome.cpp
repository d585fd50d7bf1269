/*
 * Turns link events into decisions and message texts, without touching a window or the link
 * itself. The only state is in the attempt object: a failure reason is stored in it, and taking
 * the text consumes that reason. The remaining functions depend on their arguments alone, so they
 * can be called in any order.
 */
#include "shell/LinkOutcome.h"

#include <cstdio>

#include "platform/TextFormat.h"
#include "ui/UiStrings.h"

namespace {
// The code of a device download message.
constexpr uintptr_t kCodeDeviceDownload = 0x52;
// The transfer states of the link (taking control to awaiting release).
constexpr int kFirstTransferState = 8;
constexpr int kLastTransferState = 18;

constexpr const char* kDownloadRefused =
    "A device download message was refused. \nThe destination device may have insufficient memory, or a "
    "transmission error may have occurred.";

const StringEntry kResizeStrings[] = {
    {ResizeStr::NotEnoughRAM, "Intercom resizing FAILED, because there was not enough RAM."},
    {ResizeStr::NotEnoughFlash, "Intercom resizing FAILED, because there was not enough FLASH."},
    {ResizeStr::InvalidParameters, "Intercom resizing FAILED, because there was one or more invalid parameters."},
    {ResizeStr::UnknownError, "Intercom resizing FAILED, because of an unknown error."},
    {ResizeStr::NotTaken, "Intercom resizing FAILED, because the intercom did not accept the request."},
};
// Stands after the table because objects of one source file are initialized in the order of their
// definitions.
const StringTableRegistration kResizeStringsAtStartUp(kResizeStrings);

constexpr const char* kNameMismatch =
    "Qorvix is configured to communicate with an intercom named '%1'.\nHowever the contacted intercom reports its "
    "name as '%2'.\n\nQorvix cannot stay in ONLINE mode under these circumstances.\n\n";
constexpr const char* kNameMismatchSettings =
    "If your intention is to connect to the intercom named '%1',\nthen it would appear that the communications "
    "settings for this\nintercom are incorrect.  Use the 'Options | Communications'\nmenu to change the "
    "communication settings for this intercom.\n\n";
constexpr const char* kNameMismatchChange =
    "If your intention is to connect to the intercom named '%1',\nthen you must use the 'Authentication | Change "
    "Intercom' menu\nto select that intercom (or create it if it has not yet been\ndefined on this computer).";
} // namespace

void LinkAttempt::Reset()
{
    *this = LinkAttempt();
}

// Overwrites an earlier reason that was not taken yet, but leaves the shown mark alone; only a
// reset allows another reason text.
void LinkAttempt::SetReason(int code)
{
    m_known = true;
    m_code = code;
}

std::optional<std::string> LinkAttempt::TakeFailureText()
{
    // This path leaves the shown mark untouched, so the generic text does not use up the attempt's
    // one reason text.
    if (!m_known)
        return std::string(LinkText::kNoIntercom);
    // Cleared even when nothing is shown. Example: reason -1 is set and taken, giving its text;
    // reason -2 is then set and taken, giving nothing; a third take finds no reason and gives the
    // generic text.
    m_known = false;
    if (m_shown)
        return std::nullopt;
    m_shown = true;
    return std::string(FailureReasonText(m_code));
}

const char* FailureReasonText(int code)
{
    switch (code) {
    case kReasonNotIntercom: return LinkText::kNotIntercom;
    case kReasonSlaveController: return LinkText::kSlaveController;
    default: return LinkText::kCannotCommunicate;
    }
}

CommErrorKind ClassifyCommError(uintptr_t wParam, intptr_t lParam, bool extendedHelloSwitch)
{
    // Tested first, so lParam 1 is a refusal whatever wParam holds, 0 included.
    if (lParam == 1)
        return CommErrorKind::Refusal;
    if (wParam == 0 && lParam == 0 && extendedHelloSwitch)
        return CommErrorKind::HelloSwitch;
    // A pair the reply handling refused (wParam 0) is otherwise a failure of
    // the link too: an intercom that keeps sending hellos the program cannot
    // take must not leave it launching for ever.
    return CommErrorKind::LinkFailure;
}

std::string RefusalText(uintptr_t code)
{
    if (code == kCodeDeviceDownload)
        return kDownloadRefused;
    // At least three hex digits are printed, so 0x1a reads "01a". The fixed text takes 30
    // characters and a 32-bit code at most 8 digits, which fits the buffer with its terminator.
    char text[64];
    std::snprintf(text, sizeof text, "NAK occurred in message type %.3x.", unsigned(code));
    return text;
}

std::string ResizeFailedText(uintptr_t bits)
{
    // The tests run from the lowest bit up: 6 (bits 2 and 4) reports the flash shortage, while 0
    // or 8 matches none of them and ends as the unknown error.
    if (bits & 1)
        return TableText(kResizeStrings, ResizeStr::NotEnoughRAM);
    if (bits & 2)
        return TableText(kResizeStrings, ResizeStr::NotEnoughFlash);
    if (bits & 4)
        return TableText(kResizeStrings, ResizeStr::InvalidParameters);
    return TableText(kResizeStrings, ResizeStr::UnknownError);
}

std::string ResizeNotTakenText() { return TableText(kResizeStrings, ResizeStr::NotTaken); }

std::string NameMismatchText(const std::string& profileName, const std::string& reportedName)
{
    // Each part is formatted on its own, so %1 is numbered afresh: it is the profile's name in the
    // first two parts but the reported name in the last.
    return FormatText(kNameMismatch, {profileName, reportedName}) + FormatText(kNameMismatchSettings, {profileName}) +
           FormatText(kNameMismatchChange, {reportedName});
}

bool IsLinkOperationRunning(int linkState, bool uploadOrProgress)
{
    // Both ends count: 8 and 18 are running, 7 and 19 are not unless the flag is set.
    return uploadOrProgress || (linkState >= kFirstTransferState && linkState <= kLastTransferState);
}
