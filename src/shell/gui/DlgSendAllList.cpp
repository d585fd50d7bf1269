/*
 * Shows which intercom resources have pending changes and asks whether to send them.
 * BuildItemRangeDialog and FillItemRangeListCtrl are free functions that take the widget, document
 * and filter from outside, so they are not tied to this dialog. A fill sets up the columns, then
 * FillItemRangeRows pushes its rows through ListSink into the list control. CDlgSendAllList
 * supplies a filter for pending changes and fills again whenever Details is toggled.
 */
#include "shell/gui/DlgSendAllList.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "model/DocViewSupport.h"
#include "platform/UserPrompt.h"
#include "model/MEROeditDoc.h"
#include "icom/SystemAlpha.h"
#include "icom/Intercom.h"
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
    // Keeps references only, so the list and the document must outlive the sink. It is used as a
    // local within a single fill.
    ListSink(CZunListCtrl& list, const CMEROeditDoc& doc) : m_list(list), m_doc(doc) {}
    void AddRow(const std::string& text) override { m_list.AddRow(text); }
    std::string ItemAlpha(int kind, int number) const override
    {
        CSystemAlpha alpha;
        m_doc.GetItemAlpha(0, number, kind, 0, alpha);
        // Alphas come from the intercom or a file: no tabs or markers inside.
        return DisplayCodePageText(alpha.GetText(CIntercom::Current().GetAlphaSize(), 0));
    }

private:
    CZunListCtrl& m_list;
    const CMEROeditDoc& m_doc;
};

// Passed to FillItemRangeRows as a callback, so the row builder gets its item limits from the
// current intercom without naming it.
int CountOfKind(int kind) { return CIntercom::Current().GetMaxCount(kind); }
} // namespace

ItemRangeDialogParts BuildItemRangeDialog(QWidget* dialog, const char* introText)
{
    auto* layout = new QVBoxLayout(dialog);
    auto* intro = new QLabel(QString::fromLatin1(introText), dialog);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* list = new CZunListCtrl(dialog);
    list->SetControlId(CDlgSendAllList::kListId);
    SetControlId(list, CDlgSendAllList::kListId);
    list->setMinimumSize(420, 220);
    layout->addWidget(list, 1);
    auto* buttons = new QHBoxLayout;
    auto* details = new QCheckBox(QStringLiteral(" &Details..."), dialog);
    SetControlId(details, CDlgSendAllList::kDetailsId);
    buttons->addWidget(details);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // The list and the check box belong to the dialog. The button row is handed back so that the
    // caller can append its own buttons, which land to the right of the stretch.
    return {list, details, buttons};
}

int FillItemRangeListCtrl(CZunListCtrl& list, bool details, const CMEROeditDoc& doc, const ItemRangeFilter& filter)
{
    // Qt stacks override cursors, so this must be matched by the restore at the end. An early
    // return in between would leave the wait cursor on.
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
    // The old rows were built for the other column layout, so they go before new ones are added.
    list.DeleteAllRows();
    ListSink sink(list, doc);
    const int rows = FillItemRangeRows(sink, details, filter, CountOfKind);
    list.EndUpdate();
    // Runs after the rows are in, since the widths depend on their text.
    list.AutoSizeColumns();
    QApplication::restoreOverrideCursor();
    return rows;
}

CDlgSendAllList::CDlgSendAllList(CMEROeditDoc& doc, QWidget* parent) : CZunDialog(kTemplateId, parent), m_doc(doc)
{
    setWindowTitle(QStringLiteral("Send All"));
    const ItemRangeDialogParts parts = BuildItemRangeDialog(this, kIntroText);
    m_list = parts.list;
    m_details = parts.details;
    auto* send = new QPushButton(QStringLiteral("&Send"), this);
    SetControlId(send, 1);
    send->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    SetControlId(cancel, 2);
    parts.buttons->addWidget(send);
    parts.buttons->addWidget(cancel);
    connect(send, &QPushButton::clicked, this, &CDlgSendAllList::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgSendAllList::reject);
    connect(m_details, &QCheckBox::toggled, this, [this] { FillList(); });
}

void CDlgSendAllList::FillList()
{
    // Built anew for each fill, so the list reflects the document and intercom as they are now.
    PendingChangeFilter filter(m_doc, CIntercom::Current());
    FillItemRangeListCtrl(*m_list, m_details->isChecked(), m_doc, filter);
}

void CDlgSendAllList::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    FillList();
    // The close is posted to the event loop, so it happens after this method has returned with the
    // list already filled. It ends the dialog through done() and not through accept().
    if (m_autoConfirm)
        QTimer::singleShot(0, this, [this] { done(AnswerOk); });
}
