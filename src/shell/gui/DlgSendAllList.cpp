#include "shell/gui/DlgSendAllList.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/UserPrompt.h"
#include "model/MEROeditDoc.h"
#include "model/SystemAlpha.h"
#include "setup/Intercom.h"
#include "shell/ItemRangeList.h"
#include "ui/ListModelCore.h"
#include "ui/gui/ZunListCtrl.h"

namespace {
constexpr const char* kIntroText =
    "The following intercom resources have changed and will be sent to the intercom if you elect to continue.";
constexpr const char* kTypeHeading = "Type";

// Rows of the accumulators go straight into the list.
class ListSink : public ItemRangeSink {
public:
    ListSink(CZunListCtrl& list, const CMEROeditDoc& doc) : m_list(list), m_doc(doc) {}
    void AddRow(const std::string& text) override { m_list.AddRow(text); }
    std::string ItemAlpha(int kind, int number) const override
    {
        CSystemAlpha alpha;
        m_doc.GetItemAlpha(0, number, kind, 0, alpha);
        std::string text = alpha.GetText(CIntercom::Current().GetAlphaSize(), 0);
        // Alphas come from the intercom or a file: no tabs or markers inside.
        for (char& c : text)
            if (static_cast<unsigned char>(c) < 0x20)
                c = '?';
        return text;
    }

private:
    CZunListCtrl& m_list;
    const CMEROeditDoc& m_doc;
};

int CountOfKind(int kind) { return CIntercom::Current().GetMaxCount(kind); }
} // namespace

CZunListCtrl* MakeItemRangeListCtrl(QWidget* parent)
{
    auto* list = new CZunListCtrl(parent);
    list->SetControlId(CDlgSendAllList::kListId);
    SetControlId(list, CDlgSendAllList::kListId);
    list->setMinimumSize(420, 220);
    return list;
}

int FillItemRangeListCtrl(CZunListCtrl& list, bool details, const CMEROeditDoc& doc, const ItemRangeFilter& filter)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    list.BeginUpdate();
    if (details) {
        list.SetColumnCount(3);
        list.SetColumnFormat(0, ColumnFlag::Left, 0, QString::fromLatin1(kTypeHeading));
        list.SetColumnFormat(1, ColumnFlag::Numeric, 0, QStringLiteral("Item Number"));
        list.SetColumnFormat(2, ColumnFlag::Left, 0, QStringLiteral("Alpha"));
    } else {
        list.SetColumnCount(2);
        list.SetColumnFormat(0, ColumnFlag::Left, 0, QString::fromLatin1(kTypeHeading));
        list.SetColumnFormat(1, ColumnFlag::Left, 0, QStringLiteral("Items"));
    }
    list.DeleteAllRows();
    ListSink sink(list, doc);
    const int rows = FillItemRangeRows(sink, details, filter, CountOfKind);
    list.EndUpdate();
    list.AutoSizeColumns();
    QApplication::restoreOverrideCursor();
    return rows;
}

CDlgSendAllList::CDlgSendAllList(CMEROeditDoc& doc, QWidget* parent) : CZunDialog(kTemplateId, parent), m_doc(doc)
{
    setWindowTitle(QStringLiteral("Send All"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QString::fromLatin1(kIntroText), this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    m_list = MakeItemRangeListCtrl(this);
    layout->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    m_details = new QCheckBox(QStringLiteral(" &Details..."), this);
    SetControlId(m_details, kDetailsId);
    buttons->addWidget(m_details);
    buttons->addStretch(1);
    auto* send = new QPushButton(QStringLiteral("&Send"), this);
    SetControlId(send, 1);
    send->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    SetControlId(cancel, 2);
    buttons->addWidget(send);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(send, &QPushButton::clicked, this, &CDlgSendAllList::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgSendAllList::reject);
    connect(m_details, &QCheckBox::toggled, this, [this] { FillList(); });
}

void CDlgSendAllList::FillList()
{
    PendingChangeFilter filter(m_doc, CIntercom::Current());
    FillItemRangeListCtrl(*m_list, m_details->isChecked(), m_doc, filter);
}

void CDlgSendAllList::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    FillList();
    if (m_autoConfirm)
        QTimer::singleShot(0, this, [this] { done(AnswerOk); });
}
