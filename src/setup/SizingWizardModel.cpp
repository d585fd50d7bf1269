/*
 * Walks the user through choosing an intercom size and turns the choices into a frame and port
 * count the hardware table supports. Each Next method checks or corrects its page's input, stores
 * it in the shared state and calls GoTo, which records the page left so that Back can return to
 * it. Reaching the Verify page runs ResolveVerify, which looks the choices up in the table, so the
 * state must be complete before that step. Outside file mode the capabilities in WizardEnv decide
 * which pages, choices and ranges apply.
 */
#include "setup/SizingWizardModel.h"

#include <algorithm>
#include <array>

#include "platform/TextFormat.h"
#include "icom/Intercom.h"

namespace {

// Types, frames, ports, KLB links, high density, redundant audio, test audio
// and reserved slots per frame of every configuration the intercoms support;
// the first matching row wins.
constexpr std::array<SupportedConfiguration, 41> kConfigurations = {{
    {0, 1, 24, 0, 0, 0, 0, 0},   {1, 1, 32, 0, 0, 0, 0, 0},   {1, 2, 64, 0, 0, 0, 0, 0},
    {1, 3, 96, 0, 0, 0, 0, 0},   {1, 4, 128, 0, 0, 0, 0, 0},  {2, 1, 64, 0, 0, 0, 0, 0},
    {3, 1, 136, 0, 0, 0, 0, 0},  {3, 1, 272, 0, 1, 0, 0, 0},  {4, 2, 256, 0, 0, 0, 0, 1},
    {4, 3, 360, 0, 0, 0, 0, 2},  {4, 4, 448, 0, 0, 0, 0, 3},  {4, 2, 256, 1, 0, 0, 0, 1},
    {4, 3, 384, 1, 0, 0, 0, 1},  {4, 4, 480, 1, 0, 0, 0, 2},  {4, 5, 600, 1, 0, 0, 0, 2},
    {4, 6, 672, 1, 0, 0, 0, 3},  {4, 7, 784, 1, 0, 0, 0, 3},  {4, 2, 240, 1, 0, 1, 0, 2},
    {4, 3, 360, 1, 0, 1, 0, 2},  {4, 4, 448, 1, 0, 1, 0, 3},  {4, 5, 520, 1, 0, 1, 0, 4},
    {4, 2, 512, 1, 1, 0, 0, 1},  {4, 3, 720, 1, 1, 0, 0, 2},  {4, 4, 896, 1, 1, 0, 0, 3},
    {4, 2, 480, 1, 1, 1, 0, 2},  {4, 3, 624, 1, 1, 1, 0, 4},  {4, 2, 256, 1, 0, 0, 1, 1},
    {4, 3, 384, 1, 0, 0, 1, 1},  {4, 4, 480, 1, 0, 0, 1, 2},  {4, 5, 600, 1, 0, 0, 1, 2},
    {4, 6, 672, 1, 0, 0, 1, 3},  {4, 7, 784, 1, 0, 0, 1, 3},  {4, 2, 240, 1, 0, 1, 1, 2},
    {4, 3, 360, 1, 0, 1, 1, 2},  {4, 4, 448, 1, 0, 1, 1, 3},  {4, 5, 520, 1, 0, 1, 1, 4},
    {4, 2, 512, 1, 1, 0, 1, 1},  {4, 3, 720, 1, 1, 0, 1, 2},  {4, 4, 896, 1, 1, 0, 1, 3},
    {4, 2, 480, 1, 1, 1, 1, 2},  {4, 3, 624, 1, 1, 1, 1, 4},
}};

// Rows that share type and options must stay in rising order of ports: ResolveVerify takes the
// first one that is large enough, and only this order makes it the smallest.
std::span<const SupportedConfiguration> Table() { return kConfigurations; }

bool IsMero(int type) { return type == IntercomType::MeroSingle || type == IntercomType::MeroMulti; }

// A figure beyond its range; the lower bound counts only for exact port counts.
bool OutOfRange(long figure, long low, long high, bool lowCounts)
{
    return figure > high || (lowCounts && figure < low);
}

// Figures up to 272 pass unchanged, even when not a multiple of 8. Above that 273 becomes (273 / 8
// + 1) * 8 = 280, while 280 stays 280.
int RoundUpAbove272(long figure)
{
    if (figure > 272 && figure % 8 != 0)
        return int((figure / 8 + 1) * 8);
    return int(figure);
}

} // namespace

std::span<const SupportedConfiguration> SupportedConfigurations()
{
    return Table();
}

WizardEnv WizardEnv::From(const CIntercom& icom, bool fileMode)
{
    WizardEnv env;
    env.fileMode = fileMode;
    env.klbSystem = icom.HasCapability(Capability::KLBSystem);
    env.vac16 = icom.HasCapability(Capability::VAC16Support);
    env.klcSupport = icom.HasCapability(Capability::KLCSupport);
    env.multiAlpha = icom.HasCapability(Capability::KeypanelMultipleAlphaSizes);
    return env;
}

CSizingWizardModel::CSizingWizardModel(const WizardState& state, const WizardEnv& env)
    : m_state(state), m_env(env), m_page(WizardPage::Type)
{
    // The starting page is chosen from the type as it was passed in. The correction below has to
    // come second: a type below MeroSingle would otherwise pass as a MERO here and could start on
    // the Type page.
    if (!m_env.fileMode
        && (!IsMero(m_state.type) || m_env.klbSystem || m_env.klcSupport || m_env.multiAlpha))
        m_page = WizardPage::Size;
    if (!m_env.fileMode && m_state.type < IntercomType::MeroSingle)
        m_state.type = IntercomType::MeroSingle;
}

void CSizingWizardModel::GoTo(WizardPage page)
{
    // The page being left is pushed before the switch. The path is empty at the start, which is
    // how Back knows there is nothing to return to.
    m_path.push_back(m_page);
    m_page = page;
    if (page == WizardPage::Verify)
        ResolveVerify();
}

bool CSizingWizardModel::Back()
{
    if (m_path.empty())
        return false;
    // Only the page goes back. The state keeps what the later pages stored, and moving forward to
    // Verify again resolves it anew.
    m_page = m_path.back();
    m_path.pop_back();
    return true;
}

bool CSizingWizardModel::TypeEnabled(int type) const
{
    return m_env.fileMode || type >= IntercomType::MeroSingle;
}

void CSizingWizardModel::NextFromType(int type)
{
    // A type that is out of range or not offered in this mode becomes MeroSingle instead of being
    // refused, so this step always moves on.
    if (type < 0 || type > IntercomType::MeroMulti || !TypeEnabled(type))
        type = IntercomType::MeroSingle;
    WizardState& s = m_state;
    s.type = type;
    switch (type) {
    case IntercomType::MeroMulti:
        // A single-frame size makes no sense for a multi-frame type, so it is replaced by a
        // starting size; two or more frames keep their figures.
        if (s.frames <= 1) {
            s.frames = 2;
            s.ports = s.requestedPorts = 136;
        }
        GoTo(WizardPage::Size);
        return;
    case IntercomType::Dalvex:
        s.ports = s.requestedPorts = s.frames * 32;
        GoTo(WizardPage::Size);
        return;
    case IntercomType::MeroSingle:
        s.frames = 1;
        s.ports = s.requestedPorts = 136;
        GoTo(WizardPage::Size);
        return;
    default: // VIRN and MERO-RN have one size only
        s.frames = 1;
        // Sizing by frames makes ResolveVerify search for the one-frame row of this type. Those
        // rows have every option at 0, so a link, audio or density option left set would find no
        // row and give 0 ports.
        s.byFrames = 1;
        s.exactPorts = 1;
        s.klbLinks = s.redundantAudio = s.testAudio = s.highDensity = 0;
        s.ports = s.requestedPorts = type == IntercomType::Virn ? 24 : 64;
        GoTo(WizardPage::Verify);
        return;
    }
}

SizePageView CSizingWizardModel::SizeView() const
{
    SizePageView view;
    // Here the size can only be given in ports; NextFromSize applies the same view, so a request
    // by frames is then treated as one by ports.
    if (m_state.type == IntercomType::MeroSingle
        || (!m_env.fileMode && !m_env.klbSystem && m_env.vac16))
        view.framesChoiceEnabled = false;
    if (m_state.type == IntercomType::Dalvex) {
        view.exactEnabled = false;
        view.exactCleared = true;
    }
    return view;
}

bool CSizingWizardModel::NextFromSize(bool byFrames, long figure, bool exactPorts, std::string* error)
{
    WizardState& s = m_state;
    const SizePageView view = SizeView();
    if (!view.framesChoiceEnabled)
        byFrames = false;
    if (view.exactCleared)
        exactPorts = false;
    // Reports the reason when the caller wants it and stays on the page, since GoTo is not
    // reached.
    auto fail = [&](const char* text) {
        if (error)
            *error = text;
        return false;
    };
    // Stored before the figure is checked, so both choices remain in the state even when the
    // figure is refused.
    s.byFrames = byFrames ? 1 : 0;
    s.exactPorts = exactPorts ? 1 : 0;
    const bool dalvex = s.type == IntercomType::Dalvex;

    if (byFrames) {
        if (dalvex) {
            if (OutOfRange(figure, 1, 4, true))
                return fail("Dalvex intercoms support between 1 and 4 frames.");
            s.frames = int(figure);
            s.highDensity = s.testAudio = s.redundantAudio = s.klbLinks = 0;
            GoTo(WizardPage::Verify);
            return true;
        }
        const char* text = nullptr;
        bool links = true;
        long high = 7;
        if (m_env.fileMode)
            text = "Multi-frame MERO intercoms support between 2 and 7 frames.";
        else if (m_env.klcSupport)
            text = "MERO intercoms with KLC cards support between 2 and 7 frames.";
        else if (m_env.klbSystem)
            text = "MERO intercoms with KLB cards support between 2 and 7 frames.";
        else {
            // Without KLB or KLC there is no link type to choose, so the Links page is skipped.
            // The limit of 4 matches the largest type 4 row without KLB.
            text = "Multi-frame MERO intercoms without KLB cards support between 2 and 4 frames.";
            high = 4;
            links = false;
        }
        if (OutOfRange(figure, 2, high, true))
            return fail(text);
        s.frames = int(figure);
        GoTo(links ? WizardPage::Links : WizardPage::Verify);
        return true;
    }

    // Only an exact count must be a multiple of 8 and reach the lower bound. Any other figure is a
    // minimum that ResolveVerify raises to the next row.
    if (exactPorts && figure % 8 != 0)
        return fail("Ports must be allocated in groups of 8.");
    if (dalvex) {
        if (OutOfRange(figure, 8, 128, exactPorts))
            return fail("Dalvex intercoms support between 8 and 128 ports.");
        // A DALVEX frame holds 32 ports; at least one frame.
        const long wanted = std::max(figure, 1L);
        // Exact counts are off for this type, so zero or less gets this far and is lifted to one
        // frame. For 33 ports, (33 - 1) / 32 + 1 gives 2 frames and 64 ports, while 32 still gives
        // 1 frame.
        s.requestedPorts = int(figure);
        s.frames = int((wanted - 1) / 32 + 1);
        s.ports = s.frames * 32;
        s.highDensity = s.testAudio = s.redundantAudio = s.klbLinks = 0;
        GoTo(WizardPage::Verify);
        return true;
    }
    // A single frame sized by ports: frames 1, high density above 136.
    auto singleFrame = [&](long value) {
        // The values set here also serve as the result when the table has no fitting row. A
        // MeroSingle request for 300 becomes 304, beyond the 272 of the largest type 3 row, so 1
        // frame and 304 ports stand. A request for 200 finds the 272 row, which needs high density
        // set.
        const int rounded = RoundUpAbove272(value);
        s.requestedPorts = rounded;
        s.frames = 1;
        s.highDensity = rounded > 136 ? 1 : 0;
        s.ports = rounded;
        s.testAudio = s.redundantAudio = s.klbLinks = 0;
        GoTo(WizardPage::Verify);
    };
    if (m_env.fileMode) {
        if (OutOfRange(figure, 8, 896, exactPorts))
            return fail("MERO intercoms support between 8 and 896 ports.");
        if (s.type == IntercomType::MeroSingle) {
            singleFrame(figure);
            return true;
        }
        s.requestedPorts = int(figure);
        GoTo(WizardPage::Links);
        return true;
    }
    // KLC is tested first, so its range applies even when the system has KLB or VAC-16 too.
    if (m_env.klcSupport) {
        if (OutOfRange(figure, 16, 1000, exactPorts))
            return fail("MERO intercoms with KLC cards support between 16 and 1000 ports.");
        s.requestedPorts = int(figure);
        GoTo(WizardPage::Links);
        return true;
    }
    if (m_env.klbSystem) {
        if (m_env.vac16) {
            if (OutOfRange(figure, 16, 896, exactPorts))
                return fail("MERO intercoms with KLB and VAC-16 cards support between 16 and 896 ports.");
        } else if (OutOfRange(figure, 128, 784, exactPorts)) {
            return fail("MERO intercoms with KLB cards support between 128 and 784 ports.");
        }
        s.requestedPorts = int(figure);
        GoTo(WizardPage::Links);
        return true;
    }
    if (m_env.vac16) {
        if (OutOfRange(figure, 8, 896, exactPorts))
            return fail("MERO intercoms support between 8 and 896 ports.");
        singleFrame(figure);
        return true;
    }
    if (s.type == IntercomType::MeroSingle) {
        if (OutOfRange(figure, 8, 136, exactPorts))
            return fail("Single frame MERO intercoms support between 8 and 136 ports.");
        s.frames = 1;
        // The multi-frame case leaves frames and ports to ResolveVerify: 300 finds the row with 3
        // frames and 360 ports.
        s.ports = int(figure);
    } else if (OutOfRange(figure, 8, 448, exactPorts)) {
        return fail("Multi-frame MERO intercoms without KLB cards support between 8 and 448 ports.");
    }
    s.requestedPorts = int(figure);
    s.highDensity = 0;
    s.testAudio = s.redundantAudio = s.klbLinks = 0;
    GoTo(WizardPage::Verify);
    return true;
}

LinkPageView CSizingWizardModel::LinkView(std::optional<bool> klbChoice) const
{
    const WizardState& s = m_state;
    const bool file = m_env.fileMode;
    // 4 frames and 448 ports are the most that the type 4 rows without KLB reach.
    const bool small = s.byFrames ? s.frames <= 4 : s.requestedPorts <= 448;
    const bool klbNow = s.klbLinks != 0;
    LinkPageView v;
    v.klaEnabled = (file || !klbNow) && small;
    v.klbEnabled = (file || klbNow) && !(!s.byFrames && s.requestedPorts > 896);
    v.klbChosen = klbChoice.value_or(klbNow);
    // The order matters when neither link is available, as with 500 ports outside file mode and no
    // KLB set: the first test picks KLB and the second takes it back, so KLB ends up not chosen.
    if (!v.klaEnabled)
        v.klbChosen = true;
    if (!v.klbEnabled)
        v.klbChosen = false;
    if (v.klbChosen) {
        v.testEnabled = true;
        v.testChecked = s.testAudio != 0;
        // The redundant rows end at 5 frames, and at 624 ports with high density.
        v.redundantEnabled = s.byFrames ? s.frames <= 5 : s.requestedPorts <= 624;
        v.redundantChecked = v.redundantEnabled && s.redundantAudio != 0;
    }
    return v;
}

void CSizingWizardModel::NextFromLinks(bool klb, bool redundant, bool test)
{
    WizardState& s = m_state;
    // The view is worked out again with the user's choice, so a link type that is forced or an
    // option that is disabled overrides what the page passed in.
    const LinkPageView v = LinkView(klb);
    klb = v.klbChosen;
    s.klbLinks = klb ? 1 : 0;
    s.redundantAudio = (redundant && klb && v.redundantEnabled) ? 1 : 0;
    s.testAudio = (test && klb) ? 1 : 0;
    if ((m_env.fileMode || m_env.vac16) && klb) {
        bool density;
        // The Density page is shown only where both densities have a row. With redundant audio,
        // high density ends at 3 frames and standard at 520 ports; without it, the ends are 4
        // frames and 784 ports. So 800 ports without redundant audio go straight to high density
        // and find the 896 row.
        if (s.redundantAudio)
            density = s.byFrames ? s.frames < 4 : s.requestedPorts <= 520;
        else
            density = s.byFrames ? s.frames <= 4 : s.requestedPorts <= 784;
        if (density) {
            GoTo(WizardPage::Density);
            return;
        }
        // Too many frames for two links per pair: standard density; too many
        // ports for standard density: high density.
        s.highDensity = s.byFrames ? 0 : 1;
        GoTo(WizardPage::Verify);
        return;
    }
    // No type 4 row combines high density with links other than KLB.
    s.highDensity = 0;
    GoTo(WizardPage::Verify);
}

void CSizingWizardModel::NextFromDensity(bool highDensity)
{
    m_state.highDensity = highDensity ? 1 : 0;
    GoTo(WizardPage::Verify);
}

void CSizingWizardModel::ResolveVerify()
{
    WizardState& s = m_state;
    auto sameOptions = [&](const SupportedConfiguration& row) {
        return row.type == s.type && row.klb == s.klbLinks && row.highDensity == s.highDensity
               && row.redundant == s.redundantAudio && row.test == s.testAudio;
    };
    if (s.byFrames) {
        // Cleared first, so that a combination without a row shows 0 ports rather than a figure
        // from an earlier choice.
        s.ports = 0;
        for (const auto& row : Table()) {
            if (sameOptions(row) && row.frames == s.frames) {
                s.ports = row.ports;
                s.reservedSlots = row.reservedSlots;
                break;
            }
        }
        return;
    }
    for (const auto& row : Table()) {
        // For 400 ports with KLB and no other option this passes 256 and 384 and takes 480 ports
        // in 4 frames. If no row fits, frames, ports and reserved slots stay as they were.
        if (sameOptions(row) && row.ports >= s.requestedPorts) {
            s.frames = row.frames;
            s.ports = row.ports;
            s.reservedSlots = row.reservedSlots;
            break;
        }
    }
    // Frames and reserved slots still come from the row; only the port count returns to the figure
    // asked for.
    if (s.exactPorts)
        s.ports = s.requestedPorts;
}

VerifyView CSizingWizardModel::Verify() const
{
    static const char* const kTypeNames[] = {"Virn", "Dalvex", "MERO-RN", "MERO", "MERO"};
    const WizardState& s = m_state;
    VerifyView v;
    v.type = (s.type >= 0 && s.type <= 4) ? kTypeNames[s.type] : "MERO";
    v.frames = FormatText("%1", {std::to_string(unsigned(s.frames))});
    v.ports = FormatText("%1", {std::to_string(unsigned(s.ports))});
    if (s.klbLinks)
        v.frameLinks = "KLB";
    else if (s.frames > 1 && s.type != IntercomType::Dalvex)
        v.frameLinks = "KLA";
    if (s.klbLinks) {
        v.redundantAudio = s.redundantAudio ? "Yes" : "No";
        v.testAudio = s.testAudio ? "Yes" : "No";
    }
    // A single frame above 136 ports also has the flag set, for the table search, but it is not
    // shown because there are no frame pairs to link.
    if (s.highDensity && s.frames > 1)
        v.highDensity = "Yes";
    return v;
}

std::string CSizingWizardModel::DensityInfoText()
{
    // The limits quoted here repeat the table: 272 is the type 3 high density row, and 256 per
    // frame is the 512 ports of two frames. A change to those rows needs a change here too.
    return "With the introduction of the VAC-16 (16 port Analog I/O card), it is now possible to have up to 272 "
           "ports in a single MERO frame, and up to 256 ports in each frame of a multi-frame system.\n\n"
           "VAC-16 and VAC-8 cards can co-exist within a system, and even within one frame.  However, when more "
           "than 128 ports are allocated to ANY one frame, it becomes necessary to use two Bus Expander links to "
           "carry audio between EVERY pair of frames.\n\n"
           "This doubles the number of KLB cards required in each frame, and changes the link wiring map between "
           "frames, but permits a very high density of ports per frame, making for smaller installation "
           "footprints.\n\n"
           "Note that, in systems supporting this feature, you can also choose how many ports to allocate to each "
           "frame (by using both VAC-16 and VAC-8 cards), so long as there are no more than 256 ports in each "
           "frame";
}
