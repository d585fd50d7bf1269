/*
 * Free helpers that create, fill, measure and place a browsed item's description line, and one
 * that packs a kind and number into a CResSpec.
 */
#include "resources/gui/MemberViewParts.h"

#include <algorithm>

#include <QLabel>

#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "model/SystemDesc.h"
#include "ui/gui/ControlRoom.h"
#include "ui/gui/ZunDialog.h"

namespace {
constexpr int kGapBelow = 8;
} // namespace

QLabel* NewDescriptionLabel(QWidget* parent, int controlId)
{
    auto* label = new QLabel(parent);
    // Left to detect the format itself, QLabel would render a description that looks like HTML.
    label->setTextFormat(Qt::PlainText);
    SetControlId(label, controlId);
    return label;
}

void ShowItemDescription(QLabel& label, const CMEROeditDoc& doc, int kind, int number)
{
    CSystemDesc desc;
    doc.GetItemDescription(kind, number, desc);
    label.setText(QString::fromStdString(DisplayCodePageText(desc.GetText())));
}

int DescriptionWidth(const QLabel& label)
{
    const QMargins margins = label.contentsMargins();
    // QLabel keeps its margin apart from the contents margins and applies it on both sides, hence
    // the doubled term.
    return std::max(label.sizeHint().width(),
                    TextRoom(label, int(CSystemDesc::kWidth)) + margins.left() + margins.right() + 2 * label.margin());
}

int PlaceUnder(QWidget& widget, int left, int top, int width)
{
    const int height = widget.sizeHint().height();
    widget.setGeometry(left, top, width, height);
    // For example, a widget 20 high placed at top 100 gives 128 for the next one.
    return top + height + kGapBelow;
}

CResSpec ItemSpecOf(int kind, int number)
{
    CResSpec spec;
    spec.kind = kind;
    spec.number = number;
    return spec;
}
