/*
 * Binds check boxes to fields of the program-wide preferences and lets the capabilities of the
 * current intercom decide which boxes can be used. The constructor only sets up the bindings and
 * folder rows; the overridden hooks then load and save the settings group, apply the capability
 * rules and store what the bindings do not cover. The IFB tone box stands apart: it is bound to a
 * member of the page, and the real preference is written as off.
 */
#include "prefs/gui/AdvancedFeaturesPage.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "prefs/PreferencePageRules.h"
#include "icom/Preferences.h"
#include "icom/Intercom.h"
#include "ui/gui/ZunCheckBox.h"

namespace {
constexpr int kIdPollDelay = 2799;
constexpr int kIdPhone = 2802;
constexpr int kIdTrunking = 2803;
constexpr int kIdServerMode = 2805;
constexpr int kIdIFBTone = 2817;
constexpr int kIdOnlineResizing = 2807;
constexpr int kIdXptInspect = 2811;
constexpr int kIdFirmware = 2814;
constexpr int kIdKeyStates = 2818;
} // namespace

CAdvancedFeaturesPage::CAdvancedFeaturesPage(const PreferencesSheetContext& context, QWidget* parent)
    : CPreferencePage(PrefPage::Advanced, context, parent)
{
    // The bindings are given addresses of fields inside this object, so it must stay in place
    // while the page lives.
    AppPreferences& p = CurrentPreferences();
    AdvancedPreferences& a = p.advanced;
    auto* layout = new QVBoxLayout(this);
    AddCheck(layout, kIdPollDelay, tr(" Enable panel poll &delay support"), &a.EnablePollDelaySupport);
    AddCheck(layout, kIdPhone, tr(" Enable BHV / &phone support"), &a.EnablePhoneSupport);
    AddCheck(layout, kIdTrunking, tr(" Enable &trunking support"), &p.alphas.EnableTrunkingSupport);
    AddCheck(layout, kIdServerMode, tr(" Enable &SERVER mode support"), &a.EnableServerModeSupport);
    AddCheck(layout, kIdIFBTone, tr(" Enable IFB tone override input support"), &m_ifbToneDummy);
    AddCheck(layout, kIdOnlineResizing, tr(" Allow intercom &resizing in ONLINE mode"), &a.AllowOnlineResizing);
    AddCheck(layout, kIdXptInspect, tr(" Allow crosspoint &inspection in FILE mode"), &a.AllowXptInspectInFileMode);
    AddCheck(layout, kIdFirmware, tr(" Allow &firmware download "), &a.AllowFirmwareDownload);
    AddCheck(layout, kIdKeyStates, tr(" Allow &key state changes"), &a.AllowKeyStateSet);
    auto* grid = new QGridLayout;
    AddDirectory(grid, 0, 3001, tr("Firmware Files (.HEX, .MOT, .BIB): "), 2211,
                 tr("Choose the default directory for firmware."), &a.FirmwareFilesDirectory);
    AddDirectory(grid, 1, 3002, tr("SNMP Configuration Files (.QXS): "), 2212,
                 tr("Choose the default directory for SNMP configuration files."), &a.SNMPCfgFilesDirectory);
    layout->addLayout(grid);
    layout->addStretch(1);
}

void CAdvancedFeaturesPage::ReadGroups() { CurrentPreferences().LoadAdvancedPreferences(); }
void CAdvancedFeaturesPage::WriteGroups() { CurrentPreferences().SaveAdvancedPreferences(); }

void CAdvancedFeaturesPage::ApplyCapabilityRules()
{
    const CIntercom& icom = Icom();
    // Online resizing is tied to the server mode capability, so both boxes become unavailable
    // together. Crosspoint inspection has no entry and is not limited here.
    const struct {
        int id;
        bool available;
    } rules[] = {
        {kIdFirmware, icom.HasCapability(AdvancedCap::FirmwareDownload)},
        {kIdPhone, icom.HasCapability(AdvancedCap::Phone)},
        {kIdPollDelay, icom.HasCapability(AdvancedCap::PollDelay)},
        {kIdServerMode, icom.HasCapability(AdvancedCap::ServerMode)},
        {kIdOnlineResizing, icom.HasCapability(AdvancedCap::ServerMode)},
        {kIdKeyStates, icom.HasCapability(AdvancedCap::KeyStateSet)},
        {kIdTrunking, !IsTrunkingChoiceHidden(icom)},
    };
    for (const auto& rule : rules) {
        if (rule.available)
            continue;
        // The result is used unchecked, so an id listed above must also have been added in the
        // constructor.
        CheckBinding* b = Binding(rule.id);
        // The value is cleared along with the availability, so a box that cannot be used does not
        // stay ticked from a stored setting.
        b->value = false;
        b->available = false;
        if (rule.id == kIdKeyStates)
            b->box->SetModified(false);
        if (rule.id == kIdTrunking)
            b->hidden = true;
    }
    CheckBinding* tone = Binding(kIdIFBTone);
    tone->value = false;
}

void CAdvancedFeaturesPage::StoreOwnValues()
{
    // Both the page's own copy and the preference are reset, whatever the box showed.
    m_ifbToneDummy = false;
    CurrentPreferences().advanced.EnableIFBToneSupport = false;
}
