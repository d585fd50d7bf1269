/*
 * Answers the preference pages' questions from a fixed page table, the intercom's capabilities and
 * the user's rights. The functions keep no state of their own: callers pass in the switches and
 * stored values, and the results say what to show, allow or store.
 */
#include "prefs/PreferencePageRules.h"

#include "icom/Rights.h"
#include "icom/Intercom.h"

namespace {

// Indexed directly by page number, so the rows must stay in the order of the PrefPage constants.
const PreferencePageInfo kPages[PrefPage::Count] = {
    {PrefPage::Startup, 289, 4622, "Startup / Shutdown", "App.Prefs.Startup"},
    {PrefPage::Alphas, 291, 4623, "Alphas", "App.Prefs.Alpha"},
    {PrefPage::Logging, 293, 4624, "Logging", "App.Prefs.Logging"},
    {PrefPage::General, 294, 4607, "General", "App.Prefs.General"},
    {PrefPage::Advanced, 290, 4608, "Advanced", "App.Prefs.Advanced"},
    {PrefPage::Authentication, 504, 5407, "Authentication", "App.Prefs.Restrictions"},
    {PrefPage::Maintenance, 510, 5391, "Maintenance", "App.Prefs.Maintenance"},
};

constexpr int kCapVirnTrunking = 47;
constexpr int kCapShowAllSizes = 53;
constexpr int kCapAlphaSizes = 57;

} // namespace

const PreferencePageInfo* PreferencePage(int number)
{
    if (number < 0 || number >= PrefPage::Count)
        return nullptr;
    return &kPages[number];
}

// Returns page numbers, not positions: with both switches off the list is 0, 1, 2, 3, 6, so
// Maintenance stands at position 4.
std::vector<int> PreferencePagesPresent(bool showAdvancedFeatures, bool hideMaintenancePreferences)
{
    std::vector<int> pages{PrefPage::Startup, PrefPage::Alphas, PrefPage::Logging, PrefPage::General};
    if (showAdvancedFeatures) {
        pages.push_back(PrefPage::Advanced);
        pages.push_back(PrefPage::Authentication);
    }
    if (!hideMaintenancePreferences)
        pages.push_back(PrefPage::Maintenance);
    return pages;
}

bool IsPreferencePageEditable(int number, bool preferencesUnlocked)
{
    const PreferencePageInfo* page = PreferencePage(number);
    if (!page)
        return false;
    // An unlocked password skips the rights lookup altogether.
    return preferencesUnlocked || IsAppFeatureAllowed(FindFeature(page->right));
}

bool IsServerModeChoiceAvailable(const CIntercom& icom, bool enableServerModeSupport)
{
    return icom.HasCapability(AdvancedCap::ServerMode) && enableServerModeSupport;
}

ShowAllSizesState ShowAllSizesAvailability(const CIntercom& icom)
{
    // Hidden wins over capability 53, so a hidden box is never reported as enabled.
    if (IsTrunkingChoiceHidden(icom))
        return {true, false};
    return {false, icom.HasCapability(kCapShowAllSizes)};
}

bool IsPreferredAlphaSizeAvailable(const CIntercom& icom) { return icom.HasCapability(kCapAlphaSizes); }

bool IsTrunkingChoiceHidden(const CIntercom& icom) { return icom.isVirn != 0 && !icom.HasCapability(kCapVirnTrunking); }

bool HasNoSerialLogPort(const CIntercom& icom) { return icom.isVirn != 0 || icom.isDalvex != 0; }

// -1 means that no mode applies. Mode 2 needs a serial port, so a stored 2 gives -1 on a VIRN or
// DALVEX intercom, while 0 and 1 pass unchanged.
int LogModeShown(int storedMode, bool noSerialPort)
{
    if (storedMode < 0 || storedMode > 2)
        return -1;
    if (storedMode == 2 && noSerialPort)
        return -1;
    return storedMode;
}

// Applies the same limits as LogModeShown, and also yields -1 when the box is off, so a stored
// value needs no separate on/off flag.
int LogModeStored(bool setAtStartup, int mode, bool noSerialPort)
{
    if (!setAtStartup || mode < 0 || mode > 2)
        return -1;
    if (mode == 2 && noSerialPort)
        return -1;
    return mode;
}

int PreferredAlphaSizeShown(int stored) { return stored > 8 || stored < 0 ? 4 : stored; }

// 1 to 8 are kept; 0, -1 and 9 all become 4.
int PreferredAlphaSizeStored(int chosen) { return chosen <= 0 || chosen > 8 ? 4 : chosen; }

// Only the change from off to on sends; storing the page again with the box still on sends
// nothing.
bool ShouldSendAdvancedCommSettings(bool before, bool after, bool online, const CIntercom& icom)
{
    return !before && after && online && icom.HasCapability(kAdvancedCommSettingsCapability);
}
