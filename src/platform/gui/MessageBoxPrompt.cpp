/*
 * Shows a modal message box and turns the clicked button into the program's own answer number. One
 * list of button and answer pairs serves the whole of Ask: it supplies the buttons to show, the
 * default button by position and the translation of the click back to an answer.
 */
#include "platform/gui/MessageBoxPrompt.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

struct ButtonSpec {
    QMessageBox::StandardButton button;
    int answer;
};

// The order of each list matters: defaultButton is an index into it, and its last entry is the
// answer when no button matches the click. With RetryCancel, a defaultButton of 1 means Cancel.
std::vector<ButtonSpec> ButtonsOf(PromptButtons set)
{
    switch (set) {
    case PromptButtons::Ok: return {{QMessageBox::Ok, AnswerOk}};
    case PromptButtons::OkCancel: return {{QMessageBox::Ok, AnswerOk}, {QMessageBox::Cancel, AnswerCancel}};
    case PromptButtons::AbortRetryIgnore:
        return {{QMessageBox::Abort, AnswerAbort}, {QMessageBox::Retry, AnswerRetry}, {QMessageBox::Ignore, AnswerIgnore}};
    case PromptButtons::YesNoCancel:
        return {{QMessageBox::Yes, AnswerYes}, {QMessageBox::No, AnswerNo}, {QMessageBox::Cancel, AnswerCancel}};
    case PromptButtons::YesNo: return {{QMessageBox::Yes, AnswerYes}, {QMessageBox::No, AnswerNo}};
    case PromptButtons::RetryCancel: return {{QMessageBox::Retry, AnswerRetry}, {QMessageBox::Cancel, AnswerCancel}};
    }
    // Taken for a value that matches no case. The list must never be empty, since Ask falls back
    // on its front or back entry.
    return {{QMessageBox::Ok, AnswerOk}};
}

} // namespace

int MessageBoxPrompt::Ask(std::string_view text, std::string_view caption, PromptButtons buttons,
                          PromptIcon icon, int defaultButton)
{
    QMessageBox box(m_parent.data());
    // Without this Qt guesses the format, and a text that looks like markup would be shown as rich
    // text.
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(QString::fromUtf8(caption.data(), qsizetype(caption.size())));
    box.setText(QString::fromUtf8(text.data(), qsizetype(text.size())));
    switch (icon) {
    case PromptIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case PromptIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case PromptIcon::Question: box.setIcon(QMessageBox::Question); break;
    case PromptIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case PromptIcon::Information: box.setIcon(QMessageBox::Information); break;
    }
    const std::vector<ButtonSpec> specs = ButtonsOf(buttons);
    QMessageBox::StandardButtons set;
    for (const ButtonSpec& s : specs)
        set |= s.button;
    box.setStandardButtons(set);
    // An index outside the list sets no default and leaves the choice to Qt.
    if (defaultButton >= 0 && size_t(defaultButton) < specs.size())
        box.setDefaultButton(specs[size_t(defaultButton)].button);
    const auto clicked = QMessageBox::StandardButton(box.exec());
    for (const ButtonSpec& s : specs)
        if (s.button == clicked)
            return s.answer;
    // Closed without a button (Escape): the set's cancel answer where it has one.
    return specs.size() > 1 ? specs.back().answer : specs.front().answer;
}
