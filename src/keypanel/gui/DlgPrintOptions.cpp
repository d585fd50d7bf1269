/*
 * Lets the operator pick ports from a list and choose the report type, strip size and strip
 * content, working on a private copy of the choices. OnInitDialog() loads that copy into the
 * controls and fills the list, after which the click handlers write changes back to it. The "All"
 * box and the list selection drive each other: OnAllBox() changes the selection, and
 * OnSelectionChanged() recomputes the box and the OK button from it. The shared flag m_filling
 * breaks that loop while code rather than the operator is changing things.
 */
#include "keypanel/gui/DlgPrintOptions.h"

#include <climits>
#include <cstdio>
#include <string>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Preferences.h"
#include "icom/SystemAlpha.h"
#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "ui/ControlMessages.h"
#include "ui/ListModelCore.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kCapKeyLabels = 77;

QString Text(const char* text) { return QString::fromUtf8(text); }

// Whether the port's alpha is still the one the program gives it.
bool HasDefaultAlpha(const CMEROeditDoc& doc, int port)
{
    // The comparison is by content, so a port that was deliberately given the same alpha as its
    // default counts as default too.
    CSystemAlpha alpha, defaultAlpha;
    doc.GetItemAlpha(0, port, ItemKind::Port, 0, alpha);
    doc.MakeDefaultAlpha(0, ItemKind::Port, 0, port, defaultAlpha);
    return alpha.IsEqual(defaultAlpha);
}

// Two boxes that exclude each other: checking one clears the other. The
// value they stand for: first's, second's, or none's while both are clear.
int ExclusivePair(QCheckBox* clicked, QCheckBox* first, QCheckBox* second, int ifFirst, int ifSecond, int ifNone)
{
    // Called after Qt has toggled the clicked box. With (compressed, expanded, 0, 2, 1), checking
    // expanded clears compressed and gives 2; clicking expanded again leaves both clear and gives
    // 1. The other box is cleared before the state is read, so at most one can decide the result.
    if (clicked->isChecked())
        (clicked == first ? second : first)->setChecked(false);
    return first->isChecked() ? ifFirst : second->isChecked() ? ifSecond : ifNone;
}

} // namespace

// The choices are copied, so the caller's own struct is left alone and the result has to be read
// through Choices(). The document is kept by reference and portsOut as a pointer; both must stay
// valid while the dialog is in use.
CDlgPrintOptions::CDlgPrintOptions(CMEROeditDoc& doc, const PrintOptionChoices& choices, int currentPort,
                                   bool labelsAllowed, std::vector<int>* portsOut, QWidget* parent)
    : CZunDialog(kTemplateId, parent), m_doc(doc), m_choices(choices), m_currentPort(currentPort),
      m_labelsAllowed(labelsAllowed), m_portsOut(portsOut)
{
    setWindowTitle(Text("Keypanel Print Options"));
    auto* top = new QHBoxLayout(this);

    auto* portsGroup = new QGroupBox(Text("Select &Keypanels"), this);
    auto* portsLayout = new QVBoxLayout(portsGroup);
    m_list = new CZunListCtrl(portsGroup);
    m_list->SetControlId(kIdList);
    SetControlId(m_list, kIdList);
    m_list->SetColumnCount(2);
    m_list->SetColumnFormat(0, ColumnFlag::Left, 0, Text("Alpha"));
    m_list->SetColumnFormat(1, ColumnFlag::Numeric, 0, Text("Port"));
    m_list->setMinimumSize(200, 260);
    portsLayout->addWidget(m_list);
    m_all = new QCheckBox(Text(" &All Keypanels"), portsGroup);
    SetControlId(m_all, kIdAll);
    portsLayout->addWidget(m_all);
    top->addWidget(portsGroup);

    auto* right = new QVBoxLayout;
    auto* typeGroup = new QGroupBox(Text(" Select &Report Type"), this);
    auto* typeLayout = new QVBoxLayout(typeGroup);
    // Returns the button with its own type, so one helper can serve both the radio button and the
    // check box members.
    const auto add = [&](auto* button, int id) {
        SetControlId(button, id);
        typeLayout->addWidget(button);
        return button;
    };
    m_report = add(new QRadioButton(Text(" &Setup Page Report"), typeGroup), kIdReport);
    m_strips = add(new QRadioButton(Text(" &Designation Strips"), typeGroup), kIdStrips);
    m_compressed = add(new QCheckBox(Text(" Com&pressed Output"), typeGroup), kIdCompressed);
    m_expanded = add(new QCheckBox(Text(" E&xpanded Output"), typeGroup), kIdExpanded);
    m_listen = add(new QCheckBox(Text(" Use Listen Assignments"), typeGroup), kIdListen);
    m_labels = add(new QCheckBox(Text(" Use Key Labels"), typeGroup), kIdLabels);
    right->addWidget(typeGroup);
    right->addStretch();

    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    m_ok = buttons->addButton(QDialogButtonBox::Ok);
    m_ok->setText(Text("&OK"));
    SetControlId(m_ok, CommandId::Ok);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setText(Text("&Cancel"));
    SetControlId(cancel, CommandId::Cancel);
    connect(m_ok, &QPushButton::clicked, this, &CDlgPrintOptions::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgPrintOptions::reject);
    right->addWidget(buttons);
    top->addLayout(right);

    connect(m_report, &QRadioButton::clicked, this, &CDlgPrintOptions::OnReportType);
    connect(m_strips, &QRadioButton::clicked, this, &CDlgPrintOptions::OnReportType);
    // Wired to clicked, which setChecked() does not emit, so clearing the partner box inside
    // ExclusivePair does not run this handler a second time.
    for (QCheckBox* box : {m_compressed, m_expanded})
        connect(box, &QCheckBox::clicked, this,
                [this, box] { m_choices.outputSize = ExclusivePair(box, m_compressed, m_expanded, 0, 2, 1); });
    for (QCheckBox* box : {m_listen, m_labels})
        connect(box, &QCheckBox::clicked, this,
                [this, box] { m_choices.stripContent = ExclusivePair(box, m_listen, m_labels, 1, 2, 0); });
    connect(m_all, &QCheckBox::clicked, this, &CDlgPrintOptions::OnAllBox);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CDlgPrintOptions::OnSelectionChanged);
}

void CDlgPrintOptions::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    // FillList() empties and refills the list, which can change the selection. Without the flag
    // OnSelectionChanged() could overwrite m_choices.all before it is copied into the "All" box
    // below.
    m_filling = true;
    m_compressed->setChecked(m_choices.outputSize == 0);
    m_expanded->setChecked(m_choices.outputSize == 2);
    m_listen->setChecked(m_choices.stripContent == 1);
    m_labels->setChecked(m_choices.stripContent == 2);
    m_report->setChecked(!m_choices.strips);
    m_strips->setChecked(m_choices.strips);
    m_labels->setVisible(CIntercom::Current().HasCapability(kCapKeyLabels));
    // Reads the strips radio back into m_choices, so it has to come after the radios have been
    // set.
    OnReportType();
    FillList();
    m_all->setChecked(m_choices.all);
    m_filling = false;
    // Runs with the flag down again: it turns the state of the "All" box into a real selection and
    // then brings the OK button up to date.
    OnAllBox();
}

void CDlgPrintOptions::FillList()
{
    const CIntercom& icom = CIntercom::Current();
    const int ports = icom.numPorts;
    const int alphaSize = icom.GetAlphaSize();
    // With default alphas suppressed, ports still on theirs are left out,
    // unless every port is (then the list would be empty but for one).
    bool suppress = CurrentAlphaPreferences().SuppressDefaultAlphas;
    if (suppress) {
        bool anyNamed = false;
        // The scan stops at the first port with an alpha of its own, as one is enough to keep the
        // suppression on.
        for (int port = 1; port <= ports && !anyNamed; ++port)
            anyNamed = !HasDefaultAlpha(m_doc, port);
        suppress = anyNamed;
    }
    m_list->DeleteAllRows();
    m_list->BeginUpdate();
    for (int port = 1; port <= ports; ++port) {
        // The current port stays listed even with a default alpha, because SelectOnlyCurrentPort()
        // looks for its row.
        if (suppress && port != m_currentPort && HasDefaultAlpha(m_doc, port))
            continue;
        CSystemAlpha alpha;
        m_doc.GetItemAlpha(0, port, ItemKind::Port, 0, alpha);
        char number[16];
        // Three digits with leading zeros, so port 7 reads 007. The buffer has room for the
        // longest int.
        std::snprintf(number, sizeof number, "%03d", port);
        // The tab separates the two columns, alpha first and number second.
        m_list->InsertRow(DisplayCodePageText(alpha.GetText(alphaSize, 0)) + '\t' + number, port);
    }
    m_list->EndUpdate();
    m_list->AutoSizeColumns();
    m_list->Sort();
}

void CDlgPrintOptions::OnReportType()
{
    m_choices.strips = m_strips->isChecked();
    // The boxes are merely disabled. Their check marks and the values in m_choices stay, so
    // switching back to strips brings the earlier settings up again.
    for (QCheckBox* box : {m_compressed, m_expanded, m_listen})
        box->setEnabled(m_choices.strips);
    m_labels->setEnabled(m_choices.strips && m_labelsAllowed);
}

void CDlgPrintOptions::OnAllBox()
{
    // Selecting in code can raise several selection signals, among them one for the moment when
    // nothing is selected. They are held back here and replaced by the single OnSelectionChanged()
    // call at the end.
    m_filling = true;
    if (m_all->isChecked()) {
        m_list->selectAll();
    } else {
        SelectOnlyCurrentPort();
    }
    m_filling = false;
    OnSelectionChanged();
}

void CDlgPrintOptions::SelectOnlyCurrentPort()
{
    m_list->ClearSelection();
    const int row = m_list->FindRowByKey(m_currentPort - 1);
    // Without a row for the port the selection stays empty, and OnSelectionChanged() then disables
    // OK.
    if (row < 0)
        return;
    m_list->SelectOnly(row);
    // NoUpdate moves the keyboard position to the row without touching the selection just made.
    m_list->selectionModel()->setCurrentIndex(m_list->model()->index(row, 0), QItemSelectionModel::NoUpdate);
    m_list->scrollTo(m_list->model()->index(row, 0));
}

void CDlgPrintOptions::OnSelectionChanged()
{
    if (m_filling)
        return;
    const int rows = m_list->GetRowCount();
    // INT_MAX lifts the limit on the count, so that it can be compared with the full number of
    // rows.
    const int selected = int(m_list->GetSelectedItems(INT_MAX).size());
    // With 12 rows, 12 selected checks the box and 11 clears it. An empty list counts as not all.
    // A list with one row counts as all once that row is selected, so the box checks itself again
    // after being cleared.
    m_all->setChecked(rows > 0 && selected == rows);
    m_choices.all = m_all->isChecked();
    m_ok->setEnabled(selected > 0);
}

void CDlgPrintOptions::accept()
{
    // A null portsOut is allowed: the dialog then closes without handing over ports. Otherwise
    // earlier contents are dropped first, so the ports of two runs do not mix.
    if (m_portsOut) {
        m_portsOut->clear();
        for (int row : m_list->GetSelectedItems(kMaxPorts)) {
            const int key = m_list->GetRowKey(row);
            m_portsOut->push_back(key >= 0 ? key + 1 : 0);
        }
    }
    CZunDialog::accept();
}
