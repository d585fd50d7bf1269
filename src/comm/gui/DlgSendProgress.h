#pragma once
// The send progress window of Send Changes and Send File: it counts the
// messages of the pending changes, runs the send-all transfer on the link
// and shows how far it got. It closes by itself once the intercom took every
// message and released exclusive control; after a failure or the user's
// Cancel it waits for OK.

#include <string>

#include "comm/SendAllProgress.h"
#include "ui/gui/Progress.h"
#include "ui/gui/ZunDialog.h"

class CDEVICEComm;
class QLabel;
class QPushButton;

class CDlgSendProgress : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 229;
    static constexpr int kIdOk = 1, kIdCancel = 2;
    static constexpr int kIdStatus = 1543, kIdMessage = 1972, kIdPlaceholder = 1544;

    CDlgSendProgress(CDEVICEComm& link, const WriteContext& context, QWidget* parent = nullptr);

    // Send File's caption and message in place of the window's own; set
    // before the window opens.
    void SetCaptionAndText(const std::string& caption, const std::string& text);

    // The transfer messages 0x8501 to 0x8506, routed here by the frame.
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void reject() override;

    const CSendAllProgress& Progress() const { return m_progress; }
    const CProgress& Bar() const { return m_bar; }
    QLabel* StatusLabel() const { return m_status; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

protected:
    void OnInitDialog() override;

private:
    void OnCancel();
    void ShowStatus(int textId);
    void ShowOk();

    CDEVICEComm& m_link;
    std::string m_caption; // empty: the window's own
    CSendAllProgress m_progress;
    CProgress m_bar;
    QLabel* m_status;
    QLabel* m_message;
    QLabel* m_placeholder;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
