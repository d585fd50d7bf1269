#pragma once
// What the sizing wizard decides: the route from page to page, the range of
// every size figure, the frame-link choices and the lookup of the chosen
// configuration in the table of supported intercoms. The wizard's dialog
// pages only show what this model answers; the model changes no intercom
// description.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CIntercom;

// Intercom types of the wizard and of the configuration sheet's Resources page.
namespace IntercomType {
enum : int { Virn = 0, Dalvex = 1, MeroRN = 2, MeroSingle = 3, MeroMulti = 4 };
}

// The record the wizard's pages load from and store into.
struct WizardState {
    int type = IntercomType::MeroSingle;
    int frames = 1;
    int ports = 136;
    int requestedPorts = 136;
    int byFrames = 1;
    int exactPorts = 1;
    int testAudio = 1;
    int klbLinks = 0;
    int redundantAudio = 0;
    int highDensity = 0;
    int reservedSlots = 0;
};

// One supported configuration.
struct SupportedConfiguration {
    int type, frames, ports, klb, highDensity, redundant, test, reservedSlots;
};
std::span<const SupportedConfiguration> SupportedConfigurations();

enum class WizardPage { Type, Size, Links, Density, Verify };

// What the wizard knows of the program and the connected intercom.
struct WizardEnv {
    bool fileMode = true;
    bool klbSystem = false;   // capability 46
    bool vac16 = false;       // capability 79
    bool klcSupport = false;  // capability 93
    bool multiAlpha = false;  // capability 57

    static WizardEnv From(const CIntercom& icom, bool fileMode);
};

// Controls of the size page.
struct SizePageView {
    bool framesChoiceEnabled = true; // the frames radio (the ports one is then forced)
    bool exactEnabled = true;
    bool exactCleared = false;       // DALVEX never configures exactly
};

// Controls of the frame links page as the rules leave them.
struct LinkPageView {
    bool klaEnabled = false;
    bool klbEnabled = false;
    bool klbChosen = false;          // KLA shows checked while KLB is not chosen
    bool redundantEnabled = false;
    bool redundantChecked = false;
    bool testEnabled = false;
    bool testChecked = false;
};

// The verify page's texts; empty rows are hidden.
struct VerifyView {
    std::string type, frames, ports, frameLinks, redundantAudio, testAudio, highDensity, klcWiring;
};

class CSizingWizardModel {
public:
    CSizingWizardModel(const WizardState& state, const WizardEnv& env);

    const WizardState& State() const { return m_state; }
    WizardState& State() { return m_state; }
    const WizardEnv& Env() const { return m_env; }
    WizardPage Page() const { return m_page; }
    // Back is offered only on a page reached from another one.
    bool CanGoBack() const { return !m_path.empty(); }
    bool Back();

    // Type page: outside FILE mode only the MERO types may be chosen.
    bool TypeEnabled(int type) const;
    void NextFromType(int type);

    SizePageView SizeView() const;
    // byFrames chooses which figure counts; false with the error text (the
    // page stays) when the figure is out of range.
    bool NextFromSize(bool byFrames, long figure, bool exactPorts, std::string* error);

    // The link controls for a KLB choice (nullopt: as the record has it).
    LinkPageView LinkView(std::optional<bool> klbChoice = std::nullopt) const;
    void NextFromLinks(bool klb, bool redundant, bool test);

    void NextFromDensity(bool highDensity);

    // Looks the record up in the table; run when the verify page shows.
    void ResolveVerify();
    VerifyView Verify() const;

    // Texts of the density page's "More Info..." box.
    static std::string DensityInfoText();

private:
    void GoTo(WizardPage page);

    WizardState m_state;
    WizardEnv m_env;
    WizardPage m_page;
    std::vector<WizardPage> m_path;
};
