#include "shell/gui/DlgSelectItem.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "shell/Profile.h"

namespace {
constexpr const char* kDefaultValue[] = {"DefaultIntercom", "DefaultUser"};
}

CDlgSelectItem::CDlgSelectItem(const Options& options, QWidget* parent)
    : CZunDialog(kTemplateId, parent), m_options(options), m_list(new QListWidget(this)),
      m_setDefault(new QPushButton(QStringLiteral("Set &Default"), this)),
      m_add(new QPushButton(QStringLiteral("&Add..."), this)), m_delete(new QPushButton(QStringLiteral("De&lete"), this))
{
    setWindowTitle(options.mode == Intercoms ? QStringLiteral("Select Intercom") : QStringLiteral("Select User"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(options.mode == Intercoms ? QStringLiteral("Intercoms:") : QStringLiteral("Users:"), this);
    heading->setTextFormat(Qt::PlainText);
    layout->addWidget(heading);
    auto* row = new QHBoxLayout;
    row->addWidget(m_list, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(m_add);
    side->addWidget(m_delete);
    side->addWidget(m_setDefault);
    side->addStretch();
    row->addLayout(side);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSelectItem::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgSelectItem::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CDlgSelectItem::accept);
    connect(m_setDefault, &QPushButton::clicked, this, &CDlgSelectItem::SetDefault);
    // Names are settings keys: list items are plain text, never markup.
    for (const std::string& name : options.names)
        m_list->addItem(QString::fromStdString(name));
    // Adding and deleting profiles belong to the profile management dialogs,
    // which this version does not have yet.
    m_add->setEnabled(false);
    m_delete->setEnabled(false);
    m_setDefault->setEnabled(options.allowChangeDefault && !options.section.empty());
}

void CDlgSelectItem::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    m_confirmedAtOnce = false;
    const QString current = QString::fromStdString(m_options.current);
    const QList<QListWidgetItem*> found = m_list->findItems(current, Qt::MatchFixedString);
    if (!found.isEmpty())
        m_list->setCurrentItem(found.front());
    else if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    if (m_options.confirmAtOnce && !found.isEmpty()) {
        m_confirmedAtOnce = true;
        QTimer::singleShot(0, this, &CDlgSelectItem::accept);
    }
}

bool CDlgSelectItem::Choose(std::string& chosen)
{
    if (DoModal() != QDialog::Accepted)
        return false;
    chosen = m_chosen;
    return true;
}

void CDlgSelectItem::accept()
{
    const QListWidgetItem* item = m_list->currentItem();
    m_chosen = item ? item->text().toStdString() : std::string();
    CZunDialog::accept();
}

void CDlgSelectItem::SetDefault()
{
    const QListWidgetItem* item = m_list->currentItem();
    if (!item || m_options.section.empty())
        return;
    WriteProfileString(m_options.section, kDefaultValue[m_options.mode == Users ? 1 : 0], item->text().toStdString());
}
