#pragma once
// The checks before a firmware download from a multi-page view: the right
// to download, the states in which nothing happens, the card type code by
// the kind of view, cards of different types kept apart, and the warning
// before bus expander cards are downloaded.

#include <string>
#include <vector>

// Texts of the download checks.
constexpr const char* kTextFirmwareRestricted = "Firmware download is restricted.";
constexpr int kStrFirmwareRestricted = 4353;
constexpr const char* kTextMixedCardTypes = "You cannot download different types of cards at the same time!";
constexpr const char* kTextKlaWarning = "KLA cards should not be downloaded!\r\nContinue anyway?";
constexpr int kStrFirmwareDownload = 4565;
constexpr const char* kTextFirmwareDownload = "Firmware Download";
constexpr const char* kFirmwareFilter = "Firmware files (*.hex;*.mot;*.bib)|*.hex;*.mot;*.bib|All files (*.*)|*.*||";
constexpr const char* kFirmwareDefaultExtension = "mro";
// Where a chosen folder is remembered: the "directories" subkey of the
// application's profile key.
constexpr const char* kFirmwareDirSection = "directories";
constexpr const char* kFirmwareDirEntry = "FirmwareFilesDirectory";

// Features asked for by number.
constexpr int kFeatureSaveFirmwareDir = 21;
constexpr int kFeatureFirmwareDownload = 22;
// Capabilities the checks look at.
constexpr int kCapNewBusExpanderCode = 93;
constexpr int kCapBusExpanderDownload = 46;
// Card type codes.
constexpr int kCardCodeBusExpander = 7;
constexpr int kCardCodeBusExpanderOld = 3;
constexpr int kCardCodePortVariant1 = 128;
constexpr int kCardCodePortVariant2 = 129;

// One selected slot of the slot view.
struct FirmwareSlot {
    bool busExpander = false; // the description marks the slot as a bus expander slot
    int cardType = 0;         // the type byte of the slot's card record
};

struct FirmwareGateInput {
    bool restrictionsOn = false;
    bool restrictionsLoaded = false;
    bool downloadFeatureAllowed = true; // feature 22
    bool viewOrServer = false;
    int selectedRows = 0;
    int viewKind = 0;
    long variant = 0;            // the message's lParam
    bool familyFlag = false;     // the intercom-family flag of the description
    bool hasNewBusExpanderCode = false; // capability 93
    bool hasBusExpanderDownload = false; // capability 46
    std::vector<FirmwareSlot> selectedSlots; // the selected slots, for the slot view
};

enum class FirmwareGateStep {
    Restricted,   // report kTextFirmwareRestricted, nothing else
    Nothing,      // stop silently
    MixedTypes,   // error box kTextMixedCardTypes
    AskKla,       // ask kTextKlaWarning; Yes goes on with cardCode
    PickFile,     // go on to the file picker with cardCode
};

struct FirmwareGateResult {
    FirmwareGateStep step = FirmwareGateStep::Nothing;
    int cardCode = 0;
};

// The card code a slot downloads as: a bus expander slot 7 (3 without
// capability 93), any other the card's type byte, 0 counting as 1.
int FirmwareSlotCode(const FirmwareSlot& slot, bool hasNewBusExpanderCode);

FirmwareGateResult DecideFirmwareDownload(const FirmwareGateInput& input);
