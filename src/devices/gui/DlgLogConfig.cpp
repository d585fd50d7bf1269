/*
 * Edits a working copy of the log setting, a target index and an IPv4 address, and puts it into
 * the link's frame only when OK is accepted. Clicks, typing and the "<" button all end in Refresh,
 * which redraws the choices from m_nSelection, derives m_nAddress from the address text and
 * decides whether OK is enabled. accept relies on that state: it writes both values, waits for the
 * request and puts the old values back if the wait fails. OnInitDialog has to run first, because
 * it fills the address field and the address list that OnPick reads.
 */
#include "devices/gui/DlgLogConfig.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "comm/MEROComm.h"
#include "comm/RequestContext.h"
#include "icom/Intercom.h"
#include "platform/UserPrompt.h"
#include "shell/AppMode.h"
#include "ui/AppState.h"
#include "ui/Utilities.h"
#include "ui/gui/ReadOnlyFields.h"
#include "ui/gui/ZunEdit.h"
#include "ui/gui/ZunRadioButton.h"

namespace {
constexpr const char* kExplanation =
    "When \"Log to File\" is enabled, the intercom will send log messages to the Qorvix session connected via:";
constexpr const char* kTimeoutText = "The changes may not have been applied!  A timeout occurred\nwhile waiting for "
                                     "the Log configuration to be sent to the intercom.";
// Indexed by log target, so the order must match the target numbers and kIdChoice. The address
// field and the "<" button share the grid row of kLogEthernet.
constexpr const char* kChoiceTexts[kLogTargetCount] = {" &J1", " J&9", " J&10", " &USB", " &Ethernet at IP Address:"};

// Shared by all instances of the dialog. While it is empty, OnInitDialog asks LocalIPv4Addresses
// instead.
CDlgLogConfig::AddressSource g_addressSource;

int RunMenu(QMenu& menu, const QPoint& at)
{
    // exec gives null when the menu is dismissed. That becomes 0, which is why OnPick numbers its
    // entries from 1.
    const QAction* chosen = menu.exec(at);
    return chosen ? chosen->data().toInt() : 0;
}
} // namespace

void CDlgLogConfig::SetAddressSourceForTest(AddressSource source) { g_addressSource = std::move(source); }

// Builds the controls without their values; the check marks and the address text are first set in
// OnInitDialog.
CDlgLogConfig::CDlgLogConfig(int selection, uint32_t address, CMEROComm* link, std::function<int()> appMode,
                             RequestWaiter waiter, QWidget* parent)
    : CZunDialog(kTemplateId, parent), m_link(link), m_appMode(std::move(appMode)), m_waiter(std::move(waiter)),
      m_menuRunner(RunMenu), m_nSelection(selection), m_nAddress(address)
{
    setWindowTitle(QStringLiteral("Configure Logging"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QString::fromLatin1(kExplanation), this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* grid = new QGridLayout;
    for (int t = 0; t < kLogTargetCount; ++t) {
        // The program's radio buttons: in VIEW or SERVER state they show
        // the read-only look and refuse a click.
        m_choices[size_t(t)] = new CZunRadioButton(QString::fromLatin1(kChoiceTexts[t]), this, kIdChoice[size_t(t)]);
        grid->addWidget(m_choices[size_t(t)], t, 0);
        connect(m_choices[size_t(t)], &QAbstractButton::clicked, this, [this, t] {
            // In VIEW or SERVER state the setting is only looked at: the
            // click shows the stored choice again.
            if (!IsViewOrServerState())
                m_nSelection = t;
            Refresh();
        });
    }
    m_address = new CZunEdit(this, kIdAddress);
    SetControlId(m_address, kIdAddress);
    m_address->setMaxLength(kLogAddressChars);
    m_pick = new QPushButton(QStringLiteral("<"), this);
    SetControlId(m_pick, kIdPick);
    // With auto-default off, "<" does not take over the Enter key when it has the focus, so OK
    // keeps it.
    m_pick->setAutoDefault(false);
    m_pick->setFixedWidth(m_pick->fontMetrics().horizontalAdvance(QStringLiteral("<")) * 4);
    grid->addWidget(m_address, kLogEthernet, 1);
    grid->addWidget(m_pick, kLogEthernet, 2);
    layout->addLayout(grid);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    SetControlId(m_ok, AnswerOk);
    SetControlId(m_cancel, AnswerCancel);
    m_ok->setDefault(true);
    m_cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    // Hidden choices free their rows and the dialog shrinks.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(m_ok, &QPushButton::clicked, this, &CDlgLogConfig::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgLogConfig::reject);
    connect(m_pick, &QPushButton::clicked, this, &CDlgLogConfig::OnPick);
    // textChanged also fires for a setText from code, so a picked address is checked just like a
    // typed one.
    connect(m_address, &QLineEdit::textChanged, this, &CDlgLogConfig::Refresh);
}

void CDlgLogConfig::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    m_localAddresses = g_addressSource ? g_addressSource() : LocalIPv4Addresses();
    {
        // Without the blocker, setText would run Refresh before the choices have been shown or
        // hidden. The one call at the end does it with everything in place.
        const QSignalBlocker quiet(m_address);
        m_address->setText(QString::fromStdString(IPAddressToString(m_nAddress)));
    }
    const LogChoices choices = LogChoicesFor(CIntercom::Current(), !m_localAddresses.empty());
    for (int t = 0; t < kLogTargetCount; ++t) {
        m_choices[size_t(t)]->setVisible(choices.shown[size_t(t)]);
        m_choices[size_t(t)]->setEnabled(choices.shown[size_t(t)]);
    }
    m_address->setVisible(choices.shown[kLogEthernet]);
    m_pick->setVisible(choices.pickShown);
    SetFieldsReadOnly({m_address}, IsViewOrServerState());
    Refresh();
}

void CDlgLogConfig::Refresh()
{
    // m_nSelection decides and the buttons follow it, so a click that did not change it is undone
    // here.
    for (int t = 0; t < kLogTargetCount; ++t)
        m_choices[size_t(t)]->SetCheck(t == m_nSelection);
    const bool ethernet = m_nSelection == kLogEthernet;
    m_address->setEnabled(ethernet);
    m_pick->setEnabled(ethernet && !IsViewOrServerState());
    const std::string text = m_address->text().toStdString();
    // Follows the text whatever the target is, so accept can use m_nAddress without parsing again.
    // With USB chosen, the frame still receives the address in the field.
    m_nAddress = LogAddressOf(text);
    m_ok->setEnabled(LogSettingAcceptable(m_nSelection, text));
}

void CDlgLogConfig::OnPick()
{
    m_address->setFocus();
    if (m_localAddresses.empty())
        return;
    // A single local address is taken at once; the menu only appears when there are two or more.
    uint32_t chosen = m_localAddresses.front();
    if (m_localAddresses.size() > 1) {
        QMenu menu(this);
        for (size_t i = 0; i < m_localAddresses.size(); ++i)
            menu.addAction(QString::fromStdString(IPAddressToString(m_localAddresses[i])))->setData(int(i + 1));
        // Aligned to the bottom right corner of the "<" button.
        const QPoint corner = m_pick->mapToGlobal(QPoint(m_pick->width(), m_pick->height()));
        // Moving left by the menu's width puts its right edge at the button's: with the corner at
        // x = 500 and a menu 120 wide, it opens at x = 380.
        const int command = m_menuRunner(menu, corner - QPoint(menu.sizeHint().width(), 0));
        // 0 means nothing was chosen. The upper bound keeps the index valid for whatever a runner
        // set through SetMenuRunner returns: with three addresses, 1 to 3 pass and 4 is dropped.
        if (command < 1 || size_t(command) > m_localAddresses.size())
            return;
        chosen = m_localAddresses[size_t(command - 1)];
    }
    m_address->setText(QString::fromStdString(IPAddressToString(chosen)));
    // setText emits nothing when the text stays the same, so this call brings the controls up to
    // date in either case.
    Refresh();
}

void CDlgLogConfig::accept()
{
    // Nothing is sent in VIEW or SERVER state: OK closes as Cancel does.
    if (IsViewOrServerState()) {
        CZunDialog::reject();
        return;
    }
    // Without a mode function the dialog counts as working on a file, and OK then sends nothing.
    const int mode = m_appMode ? m_appMode() : kAppModeFile;
    // accept can be called without a click on the button, so the enabled state is tested here too.
    // The dialog stays open without a message.
    if (mode != kAppModeOnline || !m_ok->isEnabled() || !m_link)
        return;
    uint8_t previousTarget = 0;
    uint32_t previousReceiver = 0;
    // The old pair is saved in the same access that stores the new one, ready to be put back after
    // a timeout.
    m_link->WithContext([&](RequestContext& context) {
        previousTarget = context.frame.logTarget;
        previousReceiver = context.frame.logReceiver;
        context.frame.logTarget = uint8_t(m_nSelection);
        context.frame.logReceiver = m_nAddress;
    });
    // A missing waiter counts as a failed wait and leads to the timeout message.
    if (m_waiter && m_waiter(kWriteRequest, kWriteWaitSeconds)) {
        CZunDialog::accept();
        return;
    }
    ShowMessage(kTimeoutText, PromptButtons::Ok, PromptIcon::Error);
    // The frame keeps what the intercom last confirmed or reported.
    m_link->WithContext([&](RequestContext& context) {
        context.frame.logTarget = previousTarget;
        context.frame.logReceiver = previousReceiver;
    });
}
