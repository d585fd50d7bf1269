// The frame's network audio card commands: the card configuration dialog
// (32937) and the connection status sheet (32980), each for the card and
// channel the active view has selected, and what the configuration dialog
// sends its changes through.

#include <QGuiApplication>

#include "comm/DEVICEComm.h"
#include "comm/MEROComm.h"
#include "devices/gui/DlgLUMOConfig.h"
#include "diagnostics/gui/LUMOStatSheet.h"
#include "model/MEROeditDoc.h"
#include "shell/gui/MainFrame.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/DlgProgress.h"
#include "ui/gui/ListView.h"

namespace {

constexpr int kCmdLUMOConfig = 32937;
constexpr int kCmdLUMOConnections = 32980;
constexpr int kCapLUMOCards = 63;
constexpr const char* kConfigFeature = "LUMO.Config.View";
constexpr const char* kStatisticsFeature = "LUMO.Statistics.View";
// The request manager that sends card configurations.
constexpr int kCardConfigSlot = 265;

// Card configurations go from the document through the frame's link; the
// acknowledgements come back to the window the dialog registers.
class FrameCardSender : public NetCardSender, public LUMOConfigHost {
public:
    explicit FrameCardSender(CMainFrame& frame) : m_frame(frame) {}

    std::vector<int> ChangedCardSlots() const override
    {
        std::vector<int> changed;
        if (const CMEROeditDoc* doc = m_frame.Document())
            for (const auto& [slot, config] : doc->m_lumoConfigs)
                if (config && config->cardChanged)
                    changed.push_back(int(slot));
        return changed;
    }
    bool CanQueue() const override
    {
        CMEROComm* comm = m_frame.Comm();
        return comm && comm->GetState() == kStateOnline && comm->GetManager(kCardConfigSlot);
    }
    void QueueCard(int card) override
    {
        if (CMEROComm* comm = m_frame.Comm())
            comm->QueueNetCardConfig(card + 1);
    }
    NetCardSender& CardSender() override { return *this; }
    void SetProgressWindow(QWidget* window) override { m_frame.SetProgressWindow(window); }

private:
    CMainFrame& m_frame;
};

} // namespace

void CMainFrame::RegisterLUMOHandlers()
{
    // Both open only ONLINE, for an intercom with network audio cards and a
    // user who may see them; the selection's answer carries the card slot
    // index in its high word and the channel in its low word.
    const auto allowed = [this](const char* feature) {
        return m_document && AppMode() == kAppModeOnline && HasCapability(kCapLUMOCards) && IsFeatureAllowed(feature);
    };
    const auto selection = [this](uint32_t msg) { return m_view ? SendToWidget(m_view, msg, 0, 0) : intptr_t(0); };
    SetCommandHandler(kCmdLUMOConfig, [this, allowed, selection] {
        CommandPreamble();
        if (!allowed(kConfigFeature))
            return;
        const intptr_t answer = selection(ListViewMsg::kCardOfSelection);
        const bool shift = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
        FrameCardSender host(*this);
        CDlgLUMOConfig dialog(*m_document, host, int(answer >> 16 & 0xFFFF), int(answer & 0xFFFF), shift, this);
        dialog.DoModal();
    });
    SetCommandHandler(kCmdLUMOConnections, [this, allowed, selection] {
        CommandPreamble();
        if (!allowed(kStatisticsFeature))
            return;
        const intptr_t answer = selection(ListViewMsg::kChannelOfSelection);
        CLUMOStatSheet sheet(*m_document, int(answer >> 16 & 0xFFFF), int(answer & 0xFFFF), this);
        sheet.DoModal();
    });
}
