#pragma once
// What the preference pages decide without drawing anything: which pages the
// sheet has, which right guards each, which controls the current intercom
// offers, and the start-up log mode as the Logging page shows and stores it.

#include <string_view>
#include <vector>

class CIntercom;

// The fixed numbers of the pages (the remembered start page is one of them).
namespace PrefPage {
constexpr int Startup = 0;
constexpr int Alphas = 1;
constexpr int Logging = 2;
constexpr int General = 3;
constexpr int Advanced = 4;
constexpr int Authentication = 5;
constexpr int Maintenance = 6;
constexpr int Count = 7;
} // namespace PrefPage

struct PreferencePageInfo {
    int number;
    int templateId;
    int captionId;
    const char* caption;
    const char* right; // the feature that allows editing the page
};

// The row of a page number 0..6; nullptr outside.
const PreferencePageInfo* PreferencePage(int number);

// The pages in the order the sheet adds them.
std::vector<int> PreferencePagesPresent(bool showAdvancedFeatures, bool hideMaintenancePreferences);

// Whether the page may be edited: its right is held, or the preferences
// password was given.
bool IsPreferencePageEditable(int number, bool preferencesUnlocked);

// SERVER mode choices need capability 22 and the SERVER mode support switch.
bool IsServerModeChoiceAvailable(const CIntercom& icom, bool enableServerModeSupport);

// " Show all sizes on alpha views": hidden on a VIRN intercom without
// capability 47, otherwise offered with capability 53.
struct ShowAllSizesState {
    bool hidden;
    bool enabled;
};
ShowAllSizesState ShowAllSizesAvailability(const CIntercom& icom);
bool IsPreferredAlphaSizeAvailable(const CIntercom& icom);
// Trunking is neither offered nor shown on a VIRN intercom without capability 47.
bool IsTrunkingChoiceHidden(const CIntercom& icom);

// Capability bits the Advanced page's boxes depend on.
namespace AdvancedCap {
constexpr int FirmwareDownload = 0;
constexpr int KeyStateSet = 9;
constexpr int PollDelay = 15;
constexpr int Phone = 19;
constexpr int ServerMode = 22; // also online resizing
} // namespace AdvancedCap

// VIRN and DALVEX intercoms log to no serial port.
bool HasNoSerialLogPort(const CIntercom& icom);
// The mode the Logging page shows for a stored "AutoSetLogMode".
int LogModeShown(int storedMode, bool noSerialPort);
// The "AutoSetLogMode" stored for the page's box and mode.
int LogModeStored(bool setAtStartup, int mode, bool noSerialPort);
// Alpha sizes the Alphas page keeps: 0, negative or above 8 becomes 4.
int PreferredAlphaSizeShown(int stored);
int PreferredAlphaSizeStored(int chosen);

// Control request that sends the advanced communication settings kept locally.
constexpr int kAdvancedCommSettingsRequest = 18;
// Capability of intercoms that take those settings from the editor.
constexpr int kAdvancedCommSettingsCapability = 24;
// Whether storing the Startup page sends the local communication settings:
// the box turned on while ONLINE with an intercom of capability 24.
bool ShouldSendAdvancedCommSettings(bool before, bool after, bool online, const CIntercom& icom);
