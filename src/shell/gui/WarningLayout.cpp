/*
 * Builds the two layout rows used by warning dialogs; both are returned without a parent layout,
 * so the caller must add them to one.
 */
#include "shell/gui/WarningLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {
constexpr int kIconSize = 32;
}

QHBoxLayout* WarningTextRow(QWidget* parent, QLabel* text)
{
    auto* icon = new QLabel(parent);
    // The sign comes from the parent's style, so it matches the desktop's own message boxes.
    icon->setPixmap(parent->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(kIconSize, kIconSize));
    auto* row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    return row;
}

QHBoxLayout* CentredButtonRow(QPushButton* button)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(button);
    row->addStretch(1);
    return row;
}
