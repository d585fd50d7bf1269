#pragma once
// Whether a view's controls hold their text and keep clear of each other:
// the faults an operator sees when a control was sized for one font and the
// view is shown in another. Two sibling controls must not overlap, but a
// group box or a framed panel may enclose others (then they keep clear of
// its title); a control that shows text (a label, a button, a check box, a
// radio button, a group box's title, a line edit, a combo box's current
// choice) must be wide and tall enough for its text at its own font, a
// list's column must hold its heading beside the sort arrow it may show,
// and a list that holds rows must show one of them whole between its
// headings and its scroll bar.
// Hidden controls, the pages a stacked widget does not show, the view's own
// scroll bars and the rest of what scroll areas, combo boxes and spin boxes
// hold inside them (elided cells) are left alone: they are drawn as they
// are by design.

#include <algorithm>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

#include "ui/gui/ZunDialog.h"

namespace ControlFit {

// The text as drawn: a single '&' marks the mnemonic and is not shown.
inline QString Shown(const QString& text)
{
    QString shown;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

inline int TextWidth(const QWidget& widget, const QString& text)
{
    int widest = 0;
    for (const QString& line : Shown(text).split(QLatin1Char('\n')))
        widest = std::max(widest, widget.fontMetrics().horizontalAdvance(line));
    return widest;
}

inline std::string Describe(const QWidget& widget)
{
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(&widget))
        text = label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(&widget))
        text = button->text();
    else if (auto* box = qobject_cast<const QGroupBox*>(&widget))
        text = box->title();
    else if (auto* edit = qobject_cast<const QLineEdit*>(&widget))
        text = edit->displayText();
    else if (auto* combo = qobject_cast<const QComboBox*>(&widget))
        text = combo->currentText();
    const QRect r = widget.geometry();
    std::string d = widget.metaObject()->className();
    if (const int id = ControlIdOf(&widget))
        d += " " + std::to_string(id);
    if (!text.isEmpty())
        d += " \"" + text.toStdString() + "\"";
    d += " at (" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height()) + ")";
    return d;
}

// The room a group box leaves its title: the label's rectangle.
inline QRect GroupTitleRect(const QGroupBox& box)
{
    if (box.title().isEmpty())
        return {};
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = box.title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.textAlignment = box.alignment();
    if (box.isFlat())
        option.features |= QStyleOptionFrame::Flat;
    return box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
}

// What a control needs to show its text, or an empty size when it shows none.
inline QSize TextNeeds(const QWidget& widget)
{
    const int lineHeight = widget.fontMetrics().height();
    if (auto* label = qobject_cast<const QLabel*>(&widget)) {
        if (label->text().isEmpty())
            return {};
        const QMargins frame = label->contentsMargins();
        if (label->wordWrap())
            return {label->minimumSizeHint().width(), label->heightForWidth(label->width())};
        const QSize hint = label->sizeHint();
        return {hint.width(), std::min(hint.height(), lineHeight + frame.top() + frame.bottom() + 2 * label->margin())};
    }
    if (auto* button = qobject_cast<const QPushButton*>(&widget)) {
        if (button->text().isEmpty())
            return {};
        // The frame, the button's margin and the icon beside the text.
        const QStyle& style = *button->style();
        int width = TextWidth(*button, button->text()) + style.pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                    2 * style.pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        if (!button->icon().isNull())
            width += button->iconSize().width() + 4;
        return {width, lineHeight};
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        if (button->text().isEmpty())
            return {};
        // Check boxes and radio buttons: the box beside the text.
        return {button->sizeHint().width(), lineHeight};
    }
    if (auto* box = qobject_cast<const QGroupBox*>(&widget)) {
        const QRect title = GroupTitleRect(*box);
        if (title.isEmpty())
            return {};
        // The title from its left end, with the same space on its right.
        return {title.right() + 1 + title.left(), title.bottom() + 1};
    }
    if (auto* edit = qobject_cast<const QLineEdit*>(&widget)) {
        if (edit->displayText().isEmpty())
            return {};
        const int frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
        const QMargins margins = edit->textMargins() + edit->contentsMargins();
        // The line edit keeps two pixels on each side of its text.
        return {TextWidth(*edit, edit->displayText()) + 2 * frame + 4 + margins.left() + margins.right(),
                lineHeight + margins.top() + margins.bottom()};
    }
    if (auto* combo = qobject_cast<const QComboBox*>(&widget)) {
        const QString text = combo->currentText();
        if (text.isEmpty())
            return {};
        // The choice is drawn in the field left of the arrow, two pixels in
        // from its left end (an editable one by its edit, two on each side).
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        option.currentText = text;
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        const int inside = combo->isEditable() ? 4 : 2;
        return {combo->width() - field.width() + inside + combo->fontMetrics().horizontalAdvance(text),
                combo->height() - field.height() + lineHeight};
    }
    return {};
}

// The header of a list or a tree: each shown column holds its heading in
// the room the style leaves beside the sort arrow, which a column shows
// once a click on its heading makes it the sort key.
inline void HeaderFaults(const QHeaderView& header, std::vector<std::string>& faults)
{
    if (header.isHidden() || !header.model())
        return;
    for (int logical = 0; logical < header.count(); ++logical) {
        if (header.isSectionHidden(logical))
            continue;
        const QString heading = header.model()->headerData(logical, header.orientation()).toString();
        if (heading.isEmpty())
            continue;
        QStyleOptionHeader option;
        option.initFrom(&header);
        option.orientation = header.orientation();
        option.section = logical;
        option.text = heading;
        option.rect = QRect(0, 0, header.sectionSize(logical), header.height());
        if (header.sectionsClickable() || (header.isSortIndicatorShown() && header.sortIndicatorSection() == logical))
            option.sortIndicator = QStyleOptionHeader::SortDown;
        const QRect label = header.style()->subElementRect(QStyle::SE_HeaderLabel, &option, &header);
        const int needs = header.fontMetrics().horizontalAdvance(heading);
        if (needs > label.width())
            faults.push_back(Describe(*header.parentWidget()) + ": column \"" + heading.toStdString() + "\" is " +
                             std::to_string(header.sectionSize(logical)) + " wide, its heading needs " +
                             std::to_string(needs) + " of " + std::to_string(label.width()));
    }
}

// A list that holds rows: the room its headings and scroll bars leave
// holds its first row whole.
inline void RowFaults(const QWidget& widget, std::vector<std::string>& faults)
{
    auto* table = qobject_cast<const QTableView*>(&widget);
    if (!table || !table->model() || table->model()->rowCount() == 0)
        return;
    const int row = table->rowHeight(0);
    const int room = table->viewport()->height();
    if (room < row)
        faults.push_back(Describe(widget) + ": shows no row whole, a row needs " + std::to_string(row) +
                         " of the " + std::to_string(room) + " its headings and scroll bars leave");
}

// The column header a list or a tree shows, if any.
inline const QHeaderView* ColumnHeader(const QWidget& widget)
{
    if (auto* table = qobject_cast<const QTableView*>(&widget))
        return table->horizontalHeader();
    if (auto* tree = qobject_cast<const QTreeView*>(&widget))
        return tree->header();
    return nullptr;
}

// A frame that may enclose other controls: a group box or a framed panel.
inline bool Encloses(const QWidget& widget)
{
    if (qobject_cast<const QGroupBox*>(&widget))
        return true;
    auto* frame = qobject_cast<const QFrame*>(&widget);
    return frame && !qobject_cast<const QLabel*>(&widget) && !qobject_cast<const QAbstractScrollArea*>(&widget) &&
           frame->frameShape() != QFrame::NoFrame;
}

// Controls whose inner widgets are theirs to draw.
inline bool IsClosedControl(const QWidget& widget)
{
    return qobject_cast<const QAbstractScrollArea*>(&widget) || qobject_cast<const QComboBox*>(&widget) ||
           qobject_cast<const QAbstractSpinBox*>(&widget) || qobject_cast<const QLineEdit*>(&widget) ||
           qobject_cast<const QAbstractButton*>(&widget) || qobject_cast<const QLabel*>(&widget);
}

// The controls a container shows.
inline std::vector<QWidget*> ShownChildren(const QWidget& parent, const std::vector<const QWidget*>& skipped)
{
    std::vector<QWidget*> shown;
    for (QWidget* child : parent.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || child->isHidden() || child->geometry().isEmpty())
            continue;
        if (std::find(skipped.begin(), skipped.end(), child) != skipped.end())
            continue;
        shown.push_back(child);
    }
    return shown;
}

inline void Walk(const QWidget& parent, const std::vector<const QWidget*>& skipped, std::vector<std::string>& faults)
{
    const std::vector<QWidget*> children = ShownChildren(parent, skipped);
    // A group box's own controls keep clear of its title too.
    QRect parentTitle;
    if (auto* box = qobject_cast<const QGroupBox*>(&parent))
        parentTitle = GroupTitleRect(*box);
    for (size_t i = 0; i < children.size(); ++i) {
        QWidget& a = *children[i];
        if (!parentTitle.isEmpty() && parentTitle.intersects(a.geometry()))
            faults.push_back(Describe(a) + " covers the title of its " + Describe(parent));
        const QSize needs = TextNeeds(a);
        if (needs.isValid() && (needs.width() > a.width() || needs.height() > a.height()))
            faults.push_back(Describe(a) + ": its text needs " + std::to_string(needs.width()) + "x" +
                             std::to_string(needs.height()));
        if (const QHeaderView* header = ColumnHeader(a))
            HeaderFaults(*header, faults);
        RowFaults(a, faults);
        for (size_t j = i + 1; j < children.size(); ++j) {
            QWidget& b = *children[j];
            if (!a.geometry().intersects(b.geometry()))
                continue;
            // A frame around another control, clear of the frame's title.
            bool enclosed = false;
            for (auto [outer, inner] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
                if (!Encloses(*outer) || !outer->geometry().contains(inner->geometry()))
                    continue;
                QRect title;
                if (auto* box = qobject_cast<QGroupBox*>(outer))
                    title = GroupTitleRect(*box).translated(box->pos());
                if (!title.isEmpty() && title.intersects(inner->geometry()))
                    faults.push_back(Describe(*inner) + " covers the title of " + Describe(*outer));
                enclosed = true;
                break;
            }
            if (!enclosed)
                faults.push_back(Describe(a) + " overlaps " + Describe(b));
        }
        if (!IsClosedControl(a))
            Walk(a, skipped, faults);
    }
}

// Every fault of the view's shown controls; the view's own scroll bars are
// passed as skipped.
inline std::vector<std::string> Faults(const QWidget& view, const std::vector<const QWidget*>& skipped = {})
{
    std::vector<std::string> faults;
    Walk(view, skipped, faults);
    return faults;
}

} // namespace ControlFit
