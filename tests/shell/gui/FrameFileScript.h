#pragma once
// Answers the modal windows of a frame's file command as a user would.

#include <QApplication>
#include <QPointer>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "WindowShownWatch.h"
#include "setup/gui/DlgFilePicker.h"

// Answers the modal windows that come up, in order. Each step says whether
// it took the window; windows no step takes (progress dialogs, a file
// description that closes itself) are left alone.
class ModalScript {
public:
    using Step = std::function<bool(QWidget*)>;

    ModalScript() = default;

    ModalScript& Then(Step step)
    {
        m_steps.push_back(std::move(step));
        return *this;
    }
    bool Done() const { return m_steps.empty(); }
    std::vector<QString> titles; // of every picker answered

    // Chooses the file in the picker (OK without the overwrite question).
    ModalScript& Pick(const std::string& path)
    {
        return Then([this, path](QWidget* w) {
            auto* picker = qobject_cast<CDlgFilePicker*>(w);
            if (!picker)
                return false;
            titles.push_back(picker->windowTitle());
            picker->selectFile(QString::fromStdString(path));
            picker->QDialog::accept();
            return true;
        });
    }
    ModalScript& CancelPicker()
    {
        return Then([this](QWidget* w) {
            auto* picker = qobject_cast<CDlgFilePicker*>(w);
            if (!picker)
                return false;
            titles.push_back(picker->windowTitle());
            picker->reject();
            return true;
        });
    }
    template <class Dialog>
    ModalScript& Accept(std::function<void(Dialog&)> prepare = nullptr)
    {
        return Then([prepare](QWidget* w) {
            auto* dialog = qobject_cast<Dialog*>(w);
            if (!dialog)
                return false;
            if (prepare)
                prepare(*dialog);
            dialog->accept();
            return true;
        });
    }

private:
    void Poll()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == m_last || m_steps.empty())
            return;
        if (m_steps.front()(w)) {
            m_last = w;
            m_steps.pop_front();
            // The window below may be the next step's, with no event of its own.
            m_watch.Queue();
        }
    }

    WindowShownWatch m_watch{[this] { Poll(); }};
    std::deque<Step> m_steps;
    QPointer<QWidget> m_last;
};
