/*
 * Collects the name and addresses of a new intercom while a socket gathers replies to a broadcast
 * query. Replies arrive as private messages and are kept by address until the user takes the one
 * matching the typed name. The "..." button hands over to an installed search dialog, for which
 * the socket is closed and then reopened. Text moves between the edits and the members through
 * ReadFields and ShowFields, so handlers read before they change a member and show afterwards.
 */
#include "prefs/gui/DlgAddIcom.h"

#include <utility>

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/TextFormat.h"
#include "ui/gui/ZunEdit.h"

namespace {

// A local static is built on first use, so a runner can be installed even during the start-up
// initialization of another source file.
CDlgAddIcom::SearchDialogRunner& SearchRunner()
{
    static CDlgAddIcom::SearchDialogRunner runner;
    return runner;
}

constexpr const char* kNoPartner = "0.0.0.0";

} // namespace

CDlgAddIcom::SearchDialogRunner CDlgAddIcom::SetSearchDialogRunner(SearchDialogRunner runner)
{
    // Handing back the previous runner lets the caller restore it later.
    return std::exchange(SearchRunner(), std::move(runner));
}

CDlgAddIcom::CDlgAddIcom(QWidget* parent)
    : CZunDialog(kTemplateId, parent), m_nameEdit(new CZunEdit(this, kIdName)),
      m_mainEdit(new CZunEdit(this, kIdMainAddress)), m_partnerEdit(new CZunEdit(this, kIdPartnerAddress)),
      m_search(new QPushButton(QStringLiteral("..."), this)), m_take(new QPushButton(QStringLiteral("<"), this)),
      m_target(this)
{
    setWindowTitle(tr("Add Intercom"));
    SetControlId(m_search, kIdSearch);
    SetControlId(m_take, kIdTakeDiscovered);
    const int narrow = fontMetrics().horizontalAdvance(QStringLiteral("....")) + 12;
    m_search->setFixedWidth(narrow);
    m_take->setFixedWidth(narrow);

    auto* layout = new QVBoxLayout(this);
    auto* icomBox = new QGroupBox(tr("Intercom"), this);
    auto* icomGrid = new QGridLayout(icomBox);
    icomGrid->addWidget(new QLabel(tr("Name: "), icomBox), 0, 0);
    icomGrid->addWidget(m_nameEdit, 0, 1);
    icomGrid->addWidget(m_take, 0, 2);
    icomGrid->addWidget(m_search, 0, 3);
    layout->addWidget(icomBox);
    auto* addressBox = new QGroupBox(tr("IP Address"), this);
    auto* addressGrid = new QGridLayout(addressBox);
    addressGrid->addWidget(new QLabel(tr("Main: "), addressBox), 0, 0);
    addressGrid->addWidget(m_mainEdit, 0, 1);
    addressGrid->addWidget(new QLabel(tr("Partner: "), addressBox), 1, 0);
    addressGrid->addWidget(m_partnerEdit, 1, 1);
    layout->addWidget(addressBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    SetControlId(m_ok, 1);
    SetControlId(buttons->button(QDialogButtonBox::Cancel), 2);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgAddIcom::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgAddIcom::reject);
    connect(m_nameEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Profile names are kept in upper case as they are typed.
        const QString upper = text.toUpper();
        if (upper != text) {
            // setText moves the cursor to the end, so its place is restored for typing in the
            // middle of the name. It does not emit textEdited, so this handler is not entered
            // again.
            const int cursor = m_nameEdit->cursorPosition();
            m_nameEdit->setText(upper);
            m_nameEdit->setCursorPosition(cursor);
        }
        ReadFields();
        UpdateButtons();
    });
    connect(m_mainEdit, &QLineEdit::textEdited, this, [this] {
        ReadFields();
        // The partner belonged to the address before the edit. The reset must follow ReadFields,
        // which would otherwise bring the old partner back from its edit.
        m_partnerAddress = kNoPartner;
        ShowFields();
    });
    connect(m_take, &QPushButton::clicked, this, &CDlgAddIcom::OnTakeDiscovered);
    connect(m_search, &QPushButton::clicked, this, &CDlgAddIcom::OnSearch);
}

// Closed while the message target still exists, since the socket reports to it.
CDlgAddIcom::~CDlgAddIcom() { m_socket.Close(); }

std::string CDlgAddIcom::GetIntercomName() const { return TrimmedUpper(m_name); }

void CDlgAddIcom::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    m_nameEdit->setMaxLength(kMaxNameLength);
    m_partnerEdit->setReadOnly(true);
    m_search->setEnabled(bool(SearchRunner()));
    UpdateButtons();
    m_discovered.clear();
    // Listening starts before the query goes out, so that quick answers are not missed.
    OpenSocket();
    // The query goes out even without a listening socket (the search dialog may hear it).
    m_socket.Broadcast();
}

void CDlgAddIcom::OpenSocket()
{
    const bool open = m_socket.Open(&m_target);
    m_take->setVisible(open);
    if (!open)
        m_take->setEnabled(false);
}

void CDlgAddIcom::ReadFields()
{
    // The name is normalized on each read: " ab1 " becomes "AB1".
    m_name = TrimmedUpper(m_nameEdit->text().toStdString());
    m_mainAddress = m_mainEdit->text().toStdString();
    m_partnerAddress = m_partnerEdit->text().toStdString();
}

void CDlgAddIcom::ShowFields()
{
    m_nameEdit->setText(QString::fromStdString(m_name));
    m_mainEdit->setText(QString::fromStdString(m_mainAddress));
    m_partnerEdit->setText(QString::fromStdString(m_partnerAddress));
}

void CDlgAddIcom::UpdateButtons()
{
    const bool named = !m_name.empty();
    m_ok->setEnabled(named);
    m_ok->setDefault(named);
    // Without a socket the button stays as OpenSocket left it, disabled and hidden.
    if (m_socket.IsOpen())
        m_take->setEnabled(named);
}

intptr_t CDlgAddIcom::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg != CIcomSearchSocket::kReplyWaitingMessage)
        return CZunDialog::OnPrivateMessage(msg, wParam, lParam);
    // A nonzero wParam is consumed without reading the socket.
    if (wParam != 0)
        return 0;
    CIcomSearchResult result;
    // One message reads one reply. The address is the key, so a repeated answer from the same
    // intercom replaces its earlier entry.
    if (m_socket.ReceiveReply(result))
        m_discovered[result.m_nAddress] = result;
    return 0;
}

void CDlgAddIcom::OnTakeDiscovered()
{
    ReadFields();
    // The map runs in ascending address order, so if two active intercoms share the name, the
    // lower address is taken. Without a match the fields stay as typed.
    for (const auto& [address, result] : m_discovered) {
        if (!result.m_bActive || TrimmedUpper(result.m_strName) != m_name)
            continue;
        m_mainAddress = DottedAddress(result.m_nAddress);
        m_partnerAddress = DottedAddress(result.m_nPartnerAddress);
        ShowFields();
        return;
    }
}

void CDlgAddIcom::OnSearch()
{
    if (!SearchRunner())
        return;
    // The search dialog listens on the same port while it runs.
    m_socket.Close();
    std::string name, address, partner;
    if (SearchRunner()(this, name, address, partner)) {
        m_name = TrimmedUpper(name);
        m_mainAddress = address;
        m_partnerAddress = partner;
        ShowFields();
        UpdateButtons();
    }
    // Listening resumes whether or not something was chosen, but no new query is sent; the replies
    // gathered earlier are kept. UpdateButtons has to follow, because the state of "<" depends on
    // whether the socket opened.
    OpenSocket();
    UpdateButtons();
}

void CDlgAddIcom::accept()
{
    // accept can also be called without a click on OK, so the button's state is checked again
    // here.
    if (!m_ok->isEnabled())
        return;
    // Picks up text that was set by code, for which textEdited does not fire.
    ReadFields();
    CZunDialog::accept();
}
