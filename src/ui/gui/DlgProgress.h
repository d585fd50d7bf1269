#pragma once
// The dialog shown while changed network audio card configurations go to
// the intercom: it queues one request per changed card, advances its bar on
// every confirmation (0x8424) and closes itself with OK, on its next tick,
// once every card is confirmed. With the link closed nothing is queued and
// the dialog waits for Cancel.

#include <vector>

#include "ui/gui/Progress.h"
#include "ui/gui/WndTimer.h"
#include "ui/gui/ZunDialog.h"

class QLabel;
class QPushButton;

// What the dialog needs of the document and the link.
class NetCardSender {
public:
    virtual ~NetCardSender() = default;
    // Card slots whose configuration record has unsent changes.
    virtual std::vector<int> ChangedCardSlots() const = 0;
    // The link is open and keeps card configuration requests.
    virtual bool CanQueue() const = 0;
    // Marks a card (slot number minus 1) pending and wakes the worker.
    virtual void QueueCard(int card) = 0;
};

class CDlgProgress : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 476;
    static constexpr int kMessageId = 1972;
    static constexpr int kPlaceholderId = 1544;
    static constexpr int kTickMs = 1500;
    static constexpr int kStrTitle = 4999;   // "Sending LUMO Changes"
    static constexpr int kStrMessage = 5000; // "Please wait while ..."
    // A shorter tick for tests; 0 restores the program's.
    static void SetTickPeriod(int ms);

    explicit CDlgProgress(NetCardSender& sender, QWidget* parent = nullptr);

    void SetTitle(const QString& title) { m_title = title; }
    void SetMessage(const QString& message) { m_message = message; }
    int ConfirmedCount() const { return m_confirmed; }
    int SentCount() const { return m_sent; }
    CProgress& Bar() { return m_bar; }

    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

protected:
    void OnInitDialog() override;

private:
    void OnTick();

    NetCardSender& m_sender;
    CProgress m_bar;
    CWndTimer m_timer;
    QString m_title;
    QString m_message;
    QLabel* m_messageLabel;
    QWidget* m_placeholder;
    QPushButton* m_cancel;
    int m_confirmed = 0;
    int m_sent = 0;
};
