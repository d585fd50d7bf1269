#pragma once
// The common part of the dialogs that run a read or write pass over a setup
// file: a text line saying what is being read or written and a progress
// bar. The dialog posts itself a command when it opens and runs the whole
// pass in that command's handler, letting waiting events through between
// blocks so that it repaints; the pass's result ends the dialog, and nothing
// else does: a pass cannot be stopped half-way.

#include <string>

#include "setup/SetupFileIO.h"
#include "setup/gui/FilePassPump.h"
#include "ui/gui/Progress.h"
#include "ui/gui/ZunDialog.h"

class QLabel;

class CDlgFileProgress : public CZunDialog, public SetupFileProgress {
    Q_OBJECT
public:
    // The command the dialog posts itself to start its pass.
    static constexpr int kRunPassCommand = 33823;
    static constexpr int kTextId = 1001;
    static constexpr int kPlaceholderId = 1002;

    // position -1: "<verb><name of table entry total>..." as the text line;
    // else the bar moves to position + total / 200 of total.
    void ShowProgress(long long position, long long total) override;
    void SetText(const std::string& text) override;
    void ShowHeld() override;

    // The text line and the bar as the pass last set them.
    QString Text();
    CProgress& Bar();
    // The text line and the bar's percentage as the window shows them.
    QString ShownText() const;
    int ShownPercent() const;
    // The pass's result once it has run, 0 before.
    int Result() const { return m_result; }

    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    // Escape and the window's close do nothing: the window stays until its
    // pass ends.
    void reject() override;
    // Before the window first shows, the events waiting are let through as
    // the pass lets them through, until none is left: once it is up it
    // blocks the other windows, and the window system no longer hands them
    // a close. A close of the frame given since the walk last let events
    // through reaches the frame now, which asks it once the command is over.
    void setVisible(bool visible) override;

protected:
    CDlgFileProgress(uint16_t templateId, const char* title, const char* verb, QWidget* parent);
    void OnInitDialog() override;
    // Runs the pass and answers its result (1, 2, 3 or 5).
    virtual int RunPass() = 0;
    // Puts what the pass reported since the last pump on the window.
    void ShowReported();

private:
    void Pump();

    // What the pass reported and the window does not show yet.
    enum class Reported { Nothing, BlockName, Text };

    const char* m_verb;
    QLabel* m_text;
    QLabel* m_placeholder;
    CProgress m_bar;
    WidgetMessageTarget m_self;
    int m_result = 0;
    FilePassPump m_pump;
    bool m_barReported = false;
    uint64_t m_barPosition = 0;
    uint64_t m_barTotal = 0;
    Reported m_textReported = Reported::Nothing;
    long long m_blockPosition = -1;
    std::string m_reportedText;
};
