/*
 * Shows which items of a setup document the current user's rights kept from loading, as a list
 * that is refilled when the details box changes. ShowForCurrentDocument runs it over the document
 * last given to SetDocument. That document is held by pointer and reference only, so it must
 * outlive the dialog.
 */
#include "shell/gui/DlgRestrictedList.h"

#include <utility>

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include "platform/UserPrompt.h"
#include "model/MEROeditDoc.h"
#include "icom/Rights.h"
#include "shell/ItemRangeList.h"
#include "shell/gui/DlgSendAllList.h"
#include "ui/gui/ZunListCtrl.h"

namespace {
constexpr const char* kIntroText = "You do not have permission to edit some of the items stored in this file.  The "
                                   "items listed below were not loaded from the file.";
} // namespace

CDlgRestrictedList::CDlgRestrictedList(CMEROeditDoc& doc, QWidget* parent)
    : CZunDialog(kTemplateId, parent), m_doc(doc)
{
    setWindowTitle(QStringLiteral("Restricted Items in File..."));
    const ItemRangeDialogParts parts = BuildItemRangeDialog(this, kIntroText);
    m_list = parts.list;
    m_details = parts.details;
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    SetControlId(ok, 1);
    ok->setDefault(true);
    parts.buttons->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &CDlgRestrictedList::accept);
    connect(m_details, &QCheckBox::toggled, this, [this] { FillList(); });
}

int CDlgRestrictedList::FillList()
{
    // The filter is built anew for each fill, from the rights in force at that moment.
    // OnInitDialog takes a result of 0 as an empty list.
    RestrictedItemFilter filter(m_doc, CurrentRights());
    return FillItemRangeListCtrl(*m_list, m_details->isChecked(), m_doc, filter);
}

void CDlgRestrictedList::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    // Posted to the event loop, so that the dialog closes after OnInitDialog has returned and not
    // in the middle of it.
    if (FillList() == 0)
        QTimer::singleShot(0, this, [this] { done(AnswerCancel); });
}

namespace {
CMEROeditDoc* g_document = nullptr;
} // namespace

// Returns the previous document, so a caller can put it back afterwards. Null makes
// ShowForCurrentDocument do nothing.
CMEROeditDoc* CDlgRestrictedList::SetDocument(CMEROeditDoc* doc) { return std::exchange(g_document, doc); }

void CDlgRestrictedList::ShowForCurrentDocument(QWidget* parent)
{
    if (!g_document)
        return;
    CDlgRestrictedList dialog(*g_document, parent);
    dialog.DoModal();
}
