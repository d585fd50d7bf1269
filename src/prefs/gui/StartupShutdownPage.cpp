/*
 * Offers the startup and exit choices as check boxes bound to the startup preferences. Two hooks
 * add to the base behaviour: one withdraws the SERVER choice where it is not available, the other
 * compares the old and new state of the advanced communications box during a store and may send a
 * request over the intercom link.
 */
#include "prefs/gui/StartupShutdownPage.h"

#include <QVBoxLayout>

#include "comm/MEROComm.h"
#include "prefs/PreferencePageRules.h"
#include "icom/Preferences.h"

namespace {
constexpr int kIdAutoConnect = 2794;
constexpr int kIdAutoView = 2804;
constexpr int kIdAutoServer = 2795;
constexpr int kIdWarnCapabilities = 2806;
constexpr int kIdSavePosition = 2808;
constexpr int kIdConfirmExit = 2797;
constexpr int kIdAdvancedComm = 2801;
} // namespace

CStartupShutdownPage::CStartupShutdownPage(const PreferencesSheetContext& context, QWidget* parent)
    : CPreferencePage(PrefPage::Startup, context, parent)
{
    StartupPreferences& s = CurrentPreferences().startup;
    auto* layout = new QVBoxLayout(this);
    AddCheck(layout, kIdAutoConnect, tr(" Auto &connect at startup"), &s.AutoConnectAtStart);
    AddCheck(layout, kIdAutoView, tr(" Auto enter &VIEW mode"), &s.AutoEnterViewMode);
    AddCheck(layout, kIdAutoServer, tr(" Auto enter &SERVER mode"), &s.AutoEnterServerMode);
    AddCheck(layout, kIdWarnCapabilities, tr(" &Warn about changes in configuration"), &s.WarnOnCapabilities);
    AddCheck(layout, kIdSavePosition, tr(" Save window &position on exit"), &s.SaveWindowPosition);
    AddCheck(layout, kIdConfirmExit, tr(" Ask for confirmation before e&xit"), &s.ConfirmExit);
    AddCheck(layout, kIdAdvancedComm, tr(" Save &advanced communications settings locally"), &s.AutoSetAdvancedComm);
    layout->addStretch(1);
}

void CStartupShutdownPage::ReadGroups() { CurrentPreferences().LoadStartupPreferences(); }
void CStartupShutdownPage::WriteGroups() { CurrentPreferences().SaveStartupPreferences(); }

// With the choice unavailable the box is shown unticked and disabled, and the store skips it, so
// AutoEnterServerMode keeps its value.
void CStartupShutdownPage::ApplyCapabilityRules()
{
    if (!IsServerModeChoiceAvailable(Icom(), CurrentPreferences().advanced.EnableServerModeSupport)) {
        CheckBinding* server = Binding(kIdAutoServer);
        server->value = false;
        server->available = false;
    }
}

// Depends on StorePageValues calling it before the bound fields are overwritten: the field still
// holds the old state and the binding the new one. Run later, both would be equal and no switch
// could be seen.
void CStartupShutdownPage::StoreOwnValues()
{
    // The intercom takes the locally kept settings as soon as they are switched on.
    const bool before = CurrentPreferences().startup.AutoSetAdvancedComm;
    const bool after = Binding(kIdAdvancedComm)->value;
    // No link, no request; the preference is still stored.
    if (Context().link && ShouldSendAdvancedCommSettings(before, after, IsOnline(), Icom()))
        Context().link->SetControlRequest(kAdvancedCommSettingsRequest, 0, true);
}
