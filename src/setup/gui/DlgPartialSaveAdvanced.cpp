/*
 * Asks which class of items to act on and over what scope, and answers through two radio groups
 * and the dialog's result. Each button's id is its position in a text table, so ItemsChoice and
 * ScopeChoice return table indexes. CDlgPartialSave reads them after the dialog has closed, so the
 * object has to live beyond DoModal.
 */
#include "setup/gui/DlgPartialSaveAdvanced.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <iterator>

#include "platform/UserPrompt.h"

namespace {

// The order carries meaning: the index becomes the button id, which the caller casts to
// PartialSaveItems. Restricted, for example, is id 3, and a text inserted before it would shift it
// to 4.
const char* const kItemTexts[] = {" All &items", " &Changed",  " &Unchanged", " &Restricted",
                                  " Unr&estricted", " &Archived", " Unarch&i&ved"};
const char* const kScopeTexts[] = {" All resources", " Current resource type only"};

} // namespace

CDlgPartialSaveAdvanced::CDlgPartialSaveAdvanced(QWidget* parent) : CZunDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Advanced Partial Save Selection"));
    auto* top = new QHBoxLayout(this);

    auto* itemsBox = new QGroupBox(QStringLiteral("Items to operate on..."), this);
    auto* itemsLayout = new QVBoxLayout(itemsBox);
    m_items = new QButtonGroup(this);
    // std::size ties the loop to the table, so an added text gets its button and id here.
    for (int i = 0; i < int(std::size(kItemTexts)); ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(kItemTexts[i]), itemsBox);
        m_items->addButton(radio, i);
        itemsLayout->addWidget(radio);
    }

    auto* right = new QVBoxLayout;
    auto* scopeBox = new QGroupBox(QStringLiteral("Scope of operation..."), this);
    auto* scopeLayout = new QVBoxLayout(scopeBox);
    // A QButtonGroup is exclusive by default, so at most one scope is checked, independently of
    // the items group.
    m_scope = new QButtonGroup(this);
    for (int i = 0; i < int(std::size(kScopeTexts)); ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(kScopeTexts[i]), scopeBox);
        m_scope->addButton(radio, i);
        scopeLayout->addWidget(radio);
    }
    right->addWidget(scopeBox);
    right->addStretch(1);
    auto* buttons = new QHBoxLayout;
    m_add = new QPushButton(QStringLiteral("Add"), this);
    m_remove = new QPushButton(QStringLiteral("Remove"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_add->setDefault(true);
    buttons->addWidget(m_add);
    buttons->addWidget(m_remove);
    buttons->addWidget(cancel);
    right->addLayout(buttons);

    top->addWidget(itemsBox);
    top->addLayout(right);

    connect(m_add, &QPushButton::clicked, this, [this] { EndWith(kResultAdd); });
    connect(m_remove, &QPushButton::clicked, this, [this] { EndWith(kResultRemove); });
    connect(cancel, &QPushButton::clicked, this, &CDlgPartialSaveAdvanced::reject);
}

void CDlgPartialSaveAdvanced::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    // The dialog opens with the first button of each group checked: all items, all resources.
    SetChoices(0, 0);
}

int CDlgPartialSaveAdvanced::ItemsChoice() const { return m_items->checkedId(); }

int CDlgPartialSaveAdvanced::ScopeChoice() const { return m_scope->checkedId(); }

void CDlgPartialSaveAdvanced::SetChoices(int items, int scope)
{
    // An id without a button gives null, and that group then keeps its present choice.
    if (QAbstractButton* button = m_items->button(items))
        button->setChecked(true);
    if (QAbstractButton* button = m_scope->button(scope))
        button->setChecked(true);
}

void CDlgPartialSaveAdvanced::EndWith(int result)
{
    if (ItemsChoice() < 0 || ScopeChoice() < 0)
        result = AnswerCancel;
    done(result);
}
