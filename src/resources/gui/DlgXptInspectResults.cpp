/*
 * Waits for the answer about one crosspoint and lists it as rows, or makes up an answer in
 * demonstration mode. OnInitDialog shows an answer already there or starts the wait; Tick then
 * ends it with a result or a failure. ShowResult takes the byte block from m_comm or
 * BuildDemoResult and has XptInspect::BuildRows turn it into text. The dialog queues a request
 * itself only on Repeat, so whoever opens it calls QueueRequest first. Tick acts only while
 * m_waiting is set.
 */
#include "resources/gui/DlgXptInspectResults.h"

#include <any>
#include <random>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "comm/MEROComm.h"
#include "icom/Intercom.h"
#include "icom/XptGainTable.h"
#include "model/MEROeditDoc.h"
#include "platform/TextFormat.h"
#include "resources/GainViewStrings.h"
#include "resources/XptInspect.h"
#include "ui/UiStrings.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

bool g_manualTicks = false;

// Kept inside a function so that it is constructed on first use, whatever the start-up order of
// other files.
std::function<int()>& RandomSource()
{
    static std::function<int()> source;
    return source;
}

int NextRandom()
{
    if (RandomSource())
        return RandomSource()();
    static std::mt19937 engine{std::random_device{}()};
    // The mask keeps 31 bits, so the cast to int never gives a negative number.
    return int(engine() & 0x7FFFFFFF);
}

} // namespace

void CDlgXptInspectResults::SetManualTicksForTests(bool manual) { g_manualTicks = manual; }
void CDlgXptInspectResults::SetRandomForTests(std::function<int()> random) { RandomSource() = std::move(random); }

void CDlgXptInspectResults::QueueRequest(CMEROComm& comm, int input, int output)
{
    // Clearing comes first: a mark left by an earlier request would make IsAnswered true at once
    // and the old answer would be shown for this crosspoint.
    comm.ClearAnswered(kRequestSlot);
    // The output goes in the high 16 bits and the input in the low 16, both 0-based: input 2,
    // output 5 gives 0x00050002.
    comm.SetControlRequest(kRequestSlot, (uint32_t(output) << 16) | uint16_t(input), true);
}

CDlgXptInspectResults::CDlgXptInspectResults(CMEROeditDoc& doc, CMEROComm* comm, int input, int output, bool demo,
                                             QWidget* parent)
    : CZunDialog(kTemplateId, parent), m_doc(doc), m_comm(comm), m_input(input), m_output(output), m_demo(demo)
{
    setWindowTitle(tr("Crosspoint Inspection"));
    m_list = new CZunListCtrl(this);
    m_list->SetControlId(kList);
    m_details = new QLabel(tr("Details"), this);
    m_details->setTextFormat(Qt::PlainText);
    SetControlId(m_details, kDetails);
    m_status = new QLabel(tr("Inspecting..."), this);
    m_status->setTextFormat(Qt::PlainText);
    SetControlId(m_status, kStatus);
    m_repeat = new QPushButton(tr("Repeat"), this);
    SetControlId(m_repeat, kRepeat);
    // Without this the button would become the default when focused, and Enter would repeat the
    // inspection instead of pressing Done.
    m_repeat->setAutoDefault(false);
    m_done = new QPushButton(tr("Done"), this);
    SetControlId(m_done, kDone);
    m_done->setDefault(true);
    connect(m_repeat, &QPushButton::clicked, this, &CDlgXptInspectResults::OnRepeat);
    connect(m_done, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_details);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_status);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_repeat);
    buttons->addWidget(m_done);
    layout->addLayout(buttons);
    resize(460, 360);

    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &CDlgXptInspectResults::Tick);
}

QString CDlgXptInspectResults::StatusText() const { return m_status->text(); }
QString CDlgXptInspectResults::DetailsText() const { return m_details->text(); }

void CDlgXptInspectResults::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    m_list->SetColumnCount(2);
    m_list->SetColumnFormat(0, 1, 0, QStringLiteral("????"));
    m_list->SetColumnFormat(1, 9, 0, QStringLiteral("????"));
    // The rows carry their own labels: the columns have no headings to show.
    m_list->horizontalHeader()->hide();
    // Demonstration mode goes through the wait too; its first Tick shows the result.
    if (m_demo || !IsAnswered()) {
        StartWaiting();
    } else {
        ShowResult();
        SetStatus(GvStr::StatusDone);
    }
    // The indices are 0-based and the text is 1-based: input 0 is shown as 1.
    std::string details = FormatText(StringText(GvStr::InspectDetails), {std::to_string(unsigned(m_input + 1)),
                                                                         std::to_string(unsigned(m_output + 1))});
    if (m_demo)
        details += " [DEMO]";
    m_details->setText(QString::fromStdString(details));
}

void CDlgXptInspectResults::done(int result)
{
    // Ends the wait however the dialog is closed, so a later Tick returns without touching the
    // list or the status.
    m_timer.stop();
    m_waiting = false;
    CZunDialog::done(result);
}

void CDlgXptInspectResults::StartWaiting()
{
    // Both countdowns start afresh, so a repeat gets the full wait and a full first blink phase.
    m_blinkLeft = kBlinkTicks;
    m_ticksLeft = kTicks;
    m_blinkOn = true;
    m_waiting = true;
    SetStatus(GvStr::StatusInspecting);
    if (!g_manualTicks)
        m_timer.start();
}

void CDlgXptInspectResults::SetStatus(int stringId) { m_status->setText(QString::fromStdString(StringText(stringId))); }

// A null m_comm counts as unanswered; outside demonstration mode such a wait runs out and fails.
bool CDlgXptInspectResults::IsAnswered() const { return m_comm && m_comm->IsAnswered(kRequestSlot); }

void CDlgXptInspectResults::Tick()
{
    if (!m_waiting)
        return;
    // Tested before the countdown, so an answer that arrives by the last tick is still shown.
    if (m_demo || IsAnswered()) {
        m_timer.stop();
        m_waiting = false;
        ShowResult();
        SetStatus(GvStr::StatusDone);
        return;
    }
    // From 80, the first 79 ticks leave at least 1; the 80th reaches 0 and fails.
    if (--m_ticksLeft <= 0) {
        m_timer.stop();
        m_waiting = false;
        SetStatus(GvStr::StatusFailed);
        return;
    }
    // The text goes blank on tick 10, returns on tick 20, and so on.
    if (--m_blinkLeft <= 0) {
        m_blinkLeft = kBlinkTicks;
        m_blinkOn = !m_blinkOn;
        SetStatus(m_blinkOn ? GvStr::StatusInspecting : GvStr::StatusBlank);
    }
}

void CDlgXptInspectResults::OnRepeat()
{
    // A request still being waited for is not asked again; one that failed
    // or was answered is.
    if (!m_demo && m_waiting && !IsAnswered())
        return;
    m_list->DeleteAllRows();
    // The old answered mark may still be set here, but timer ticks come from the event loop, so
    // QueueRequest clears it before the next one.
    StartWaiting();
    if (!m_demo && m_comm)
        QueueRequest(*m_comm, m_input, m_output);
}

std::vector<uint8_t> CDlgXptInspectResults::BuildDemoResult() const
{
    // Builds the same kind of block that ShowResult otherwise reads from m_comm, so BuildRows
    // serves both modes. The document's getters take the output first and 1-based numbers, hence
    // the + 1.
    const CXptGainTable& table = CXptGainTable::Current();
    const int level = m_doc.GetXptGain(m_output + 1, m_input + 1) & 0xFF;
    const CXptGain& entry = table.entries[size_t(level)];
    // An unused table entry has no mixer value of its own: the mute index gives 0, any other level
    // unity.
    uint16_t mixer = entry.IsUsed() ? entry.mixerValue : (level == table.muteIndex ? 0 : CXptGain::kUnityValue);
    uint8_t closed = 0;
    std::vector<uint8_t> reasons;
    const auto addReason = [&reasons](uint8_t code, int number) {
        // Four bytes a reason: code, 0, then the number high byte first, so 300 is stored as 1,
        // 44.
        reasons.insert(reasons.end(), {code, 0, uint8_t(number >> 8), uint8_t(number)});
    };
    // Two separate draws, tested on different bits: a test source that always returns 3 gives both
    // key reasons, 1 only the first, 2 only the second.
    if (NextRandom() & 1) {
        addReason(3, m_output); // closed by the output port's talk key
        closed = 1;
    }
    if (NextRandom() & 2) {
        addReason(4, m_input); // closed by the input port's listen key
        closed = 1;
    }
    // Runs after the random reasons because it overrides their state: an inhibited crosspoint ends
    // open even with key reasons listed. Forced is tested first and wins over inhibited.
    if (m_doc.IsXptForced(m_output + 1, m_input + 1)) {
        addReason(1, 0);
        closed = 1;
    } else if (m_doc.IsXptInhibited(m_output + 1, m_input + 1)) {
        addReason(2, 0);
        closed = 0;
    }
    const size_t length = XptInspect::kHeaderSize + reasons.size();
    std::vector<uint8_t> block;
    block.reserve(length);
    // The length counts header and reasons and is stored low byte first, while the mixer value is
    // stored high byte first.
    block.assign({uint8_t(length), uint8_t(length >> 8), closed, uint8_t(mixer >> 8), uint8_t(mixer),
                  uint8_t(m_doc.GetTrimIn(m_input + 1)), 0, uint8_t(m_doc.GetTrimOut(m_output + 1)), 0, 0});
    block.insert(block.end(), reasons.begin(), reasons.end());
    return block;
}

void CDlgXptInspectResults::ShowResult()
{
    m_list->BeginUpdate();
    m_list->DeleteAllRows();
    std::vector<uint8_t> block;
    if (m_demo) {
        block = BuildDemoResult();
    } else if (m_comm) {
        const std::any data = m_comm->GetQueryData(kRequestSlot);
        // The pointer form of any_cast gives null on another type instead of throwing; the block
        // then stays empty and BuildRows still decides the rows.
        if (const auto* held = std::any_cast<std::vector<uint8_t>>(&data))
            block = *held;
    }
    std::vector<std::string> rows;
    XptInspect::BuildRows(block, m_input, m_output, CIntercom::Current(), rows);
    for (const std::string& row : rows)
        m_list->AddRow(row);
    m_list->EndUpdate();
    m_list->ClearSelection();
    m_list->AutoSizeColumns();
}
