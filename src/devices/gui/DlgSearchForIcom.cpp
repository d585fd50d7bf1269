/*
 * Searches the network for intercom controllers and returns the one the user chooses. OnInitDialog
 * opens the socket and broadcasts one request; replies then come in through OnPrivateMessage,
 * which keeps one row and one entry in m_results per address. Selecting a row leads through
 * OnSelectionChanged to ShowDetails, which fills the labels and the three m_strSelected strings
 * and decides whether OK is enabled. accept does nothing while OK is disabled, so Run copies those
 * strings only for an intercom that may be chosen.
 */
#include "devices/gui/DlgSearchForIcom.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "devices/IcomSearchText.h"
#include "devices/gui/DeviceIcons.h"
#include "platform/TextFormat.h"
#include "platform/UserPrompt.h"

namespace {

// The list's two images: an active controller and one on standby.
constexpr int kIconActive = kIconLinkRestored;
constexpr int kIconStandby = kIconLinkLost;
// Each row carries its intercom's address under this role. It is the key into m_results; names
// could repeat or change between replies.
constexpr int kAddressRole = Qt::UserRole;

// The order is shared with the value labels and with the texts array in ShowDetails; a new entry
// has to go into the same place in each.
const char* const kDetailLabels[CDlgSearchForIcom::kDetailCount] = {
    "Name:", "Type:", "Status:", "IP Address:", "IP Partner:", "Connections:", "Description:",
};

QString Qs(const std::string& text) { return QString::fromStdString(text); }

} // namespace

CDlgSearchForIcom::CDlgSearchForIcom(QWidget* parent)
    : CZunDialog(kTemplateId, parent), m_list(new QTreeWidget(this)), m_target(this)
{
    setWindowTitle(QStringLiteral("Available Intercoms"));
    SetControlId(m_list, kIdList);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setIconSize(QSize(kIconSize, kIconSize));
    m_list->setColumnCount(1);
    m_list->setHeaderLabels({QString()});
    m_list->setHeaderHidden(true);
    m_list->setMinimumSize(160, 180);

    auto* listBox = new QGroupBox(QStringLiteral("Intercoms"), this);
    auto* listLayout = new QVBoxLayout(listBox);
    listLayout->addWidget(m_list);

    m_selected = new QGroupBox(QStringLiteral("Selected Intercom"), this);
    SetControlId(m_selected, kIdSelectedGroup);
    auto* grid = new QGridLayout(m_selected);
    for (int i = 0; i < kDetailCount; ++i) {
        m_labels[i] = new QLabel(QString::fromLatin1(kDetailLabels[i]), m_selected);
        SetControlId(m_labels[i], kIdFirstLabel + i);
        m_values[i] = new QLabel(m_selected);
        // Names and descriptions come from the network.
        m_values[i]->setTextFormat(Qt::PlainText);
        m_values[i]->setMinimumWidth(180);
        SetControlId(m_values[i], kIdFirstValue + i);
        grid->addWidget(m_labels[i], i, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(m_values[i], i, 1, Qt::AlignLeft | Qt::AlignTop);
    }
    // The description is the last detail and the only one that wraps.
    m_values[kDetailCount - 1]->setWordWrap(true);
    // The empty row below the details takes the spare height, which keeps them together at the
    // top.
    grid->setRowStretch(kDetailCount, 1);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(m_ok, AnswerOk);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    SetControlId(cancel, AnswerCancel);

    auto* top = new QHBoxLayout;
    top->addWidget(listBox, 1);
    top->addWidget(m_selected, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &CDlgSearchForIcom::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgSearchForIcom::reject);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CDlgSearchForIcom::OnSelectionChanged);
    // A double-click on a row chooses it, as the OK button would.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &CDlgSearchForIcom::accept, Qt::QueuedConnection);
}

// The three output strings are written only on OK; after Cancel or a failed search the caller's
// values are unchanged.
bool CDlgSearchForIcom::Run(QWidget* parent, std::string& name, std::string& address, std::string& partner,
                            const IcomSearchEndpoints& endpoints)
{
    CDlgSearchForIcom dialog(parent);
    dialog.SetSearchEndpoints(endpoints);
    if (dialog.DoModal() != AnswerOk)
        return false;
    name = dialog.m_strSelectedName;
    address = dialog.m_strSelectedAddress;
    partner = dialog.m_strSelectedPartner;
    return true;
}

void CDlgSearchForIcom::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    m_list->clear();
    m_list->resizeColumnToContents(0);
    // Rows and results are emptied together, since a row is only useful with its entry in this
    // map.
    m_results.clear();
    ClearDetails();
    EnableDetails(false);
    EnableOk(false);

    // A dialog shown again starts a search of its own.
    m_socket.Close();
    if (!m_socket.Open(&m_target)) {
        // The dialog is only now being shown: it ends once it has come up.
        QMetaObject::invokeMethod(
            this,
            [this] {
                ShowMessage("Could not open broadcast socket! Try again later.", PromptButtons::Ok,
                            PromptIcon::Error);
                reject();
            },
            Qt::QueuedConnection);
        return;
    }
    // One request only: answers that arrive while the dialog is open fill it.
    m_socket.Broadcast();
}

// Looks through the rows for an address and gives null if it is not listed yet. OnPrivateMessage
// uses that to tell a new intercom from a repeated reply.
QTreeWidgetItem* CDlgSearchForIcom::RowOf(uint32_t address) const
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_list->topLevelItem(i);
        if (row->data(0, kAddressRole).toUInt() == address)
            return row;
    }
    return nullptr;
}

intptr_t CDlgSearchForIcom::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg != CIcomSearchSocket::kReplyWaitingMessage)
        return CZunDialog::OnPrivateMessage(msg, wParam, lParam);
    if (wParam != 0)
        return 0;
    CIcomSearchResult result;
    // One reply is read per message. If none can be read, the list stays as it is.
    if (!m_socket.ReceiveReply(result))
        return 0;
    // Only the row gets the cleaned text. The stored result keeps the name as received, and that
    // is the one the caller gets back.
    const QString name = Qs(ShownPlainText(result.m_strName));
    QTreeWidgetItem* row = RowOf(result.m_nAddress);
    if (!row) {
        // Giving the list as parent also appends the row to it, so no separate insert is needed.
        row = new QTreeWidgetItem(m_list);
        row->setText(0, name);
        row->setIcon(0, QIcon(DeviceIcon(result.m_bActive ? kIconActive : kIconStandby, kIconSize)));
        row->setData(0, kAddressRole, QVariant::fromValue(result.m_nAddress));
        m_list->resizeColumnToContents(0);
        m_results[result.m_nAddress] = result;
        return 0;
    }
    // A known intercom keeps the icon it was first listed with.
    row->setText(0, name);
    // A later reply from the same address replaces the earlier one, so two replies from one
    // intercom still leave one row and one entry.
    m_results[result.m_nAddress] = result;
    // Details on screen are renewed at once. This also decides again about OK, which can change if
    // the new reply makes the intercom choosable or not.
    if (row->isSelected())
        ShowDetails(result);
    return 0;
}

void CDlgSearchForIcom::OnSelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        ClearDetails();
        EnableDetails(false);
        // Nothing chosen: OK would hand back the intercom no longer selected.
        EnableOk(false);
        return;
    }
    const auto found = m_results.find(selected.front()->data(0, kAddressRole).toUInt());
    // Without a stored result for the row, the details and OK stay as they were.
    if (found == m_results.end())
        return;
    EnableDetails(true);
    ShowDetails(found->second);
    update();
}

void CDlgSearchForIcom::ShowDetails(const CIcomSearchResult& result)
{
    const IcomSearchDetails d = IcomSearchDetailTexts(result);
    // The pointers refer to members of d, which lives until the end of the function. Their order
    // is that of kDetailLabels.
    const std::string* texts[kDetailCount] = {&d.name,    &d.type,        &d.status,     &d.address,
                                              &d.partner, &d.connections, &d.description};
    for (int i = 0; i < kDetailCount; ++i)
        m_values[i]->setText(Qs(*texts[i]));
    // Taken from the result and not from the label texts, so formatting meant for display does not
    // reach the caller.
    m_strSelectedName = result.m_strName;
    m_strSelectedAddress = DottedAddress(result.m_nAddress);
    // No partner gives "0.0.0.0", which the callers take for none.
    m_strSelectedPartner = DottedAddress(result.m_nPartnerAddress);
    EnableOk(IsChoosableIcom(result));
}

void CDlgSearchForIcom::ClearDetails()
{
    for (QLabel* value : m_values)
        value->clear();
    // The remembered choice goes along with the labels, so no earlier intercom is left behind in
    // the strings.
    m_strSelectedName.clear();
    m_strSelectedAddress.clear();
    m_strSelectedPartner.clear();
}

void CDlgSearchForIcom::EnableDetails(bool on)
{
    m_selected->setEnabled(on);
    for (int i = 0; i < kDetailCount; ++i) {
        m_labels[i]->setEnabled(on);
        m_values[i]->setEnabled(on);
    }
}

void CDlgSearchForIcom::EnableOk(bool on)
{
    m_ok->setEnabled(on);
    // The default role follows the enabled state, so OK is the Enter button only while there is
    // something to choose.
    m_ok->setDefault(on);
}

void CDlgSearchForIcom::accept()
{
    // A double-click calls accept directly, without the button, so a row that may not be chosen
    // has to be stopped here.
    if (!m_ok->isEnabled())
        return;
    CZunDialog::accept();
}
