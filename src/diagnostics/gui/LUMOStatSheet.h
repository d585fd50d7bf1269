#pragma once
// "LUMO Connection Status": the live statistics of one channel of one
// network audio card, fetched from the card itself over the management
// protocol. Once a second it polls the card for the pages the active page
// needs; the receiver queues the replies and the window thread stores them
// in the card's status record and redraws the active page. The OK button
// clears the shown statistics (with the next poll), Cancel closes.

#include <cstdint>

#include "diagnostics/LUMOStatusReceiver.h"
#include "platform/gui/WidgetMessageTarget.h"
#include "ui/gui/WndTimer.h"
#include "ui/gui/ZunPropertyPage.h"
#include "ui/gui/ZunPropertySheet.h"

class CMEROeditDoc;
class CLUMOStatSheet;

// The base of the six pages: what to poll for and what to clear.
class CLUMOPropertyPage : public CZunPropertyPage {
    Q_OBJECT
public:
    CLUMOPropertyPage(uint16_t pageId, const QString& title, CLUMOStatSheet& sheet);

    // Shows the records' values (or empty fields); resetRates restarts the
    // recent rates (the network page only).
    virtual void UpdateDisplay(bool resetRates) = 0;
    // The pages to poll for (bit p: page code p).
    virtual unsigned GetRequestPages() = 0;
    // The channel mask to clear with this poll, once after RequestClear.
    virtual unsigned GetClearMask();
    // The sheet's Clear button.
    virtual void RequestClear();

    void LoadPageValues(bool reload) override { UpdateDisplay(reload); }
    void StorePageValues(bool) override {}
    bool OnSetActive() override;

protected:
    CLUMOStatSheet& m_statSheet;
    bool m_clearRequested = false;
};

class CLUMOStatSheet : public CZunPropertySheet, public PrivateMessageReceiver {
    Q_OBJECT
public:
    static constexpr uint16_t kSheetId = 5001;
    static constexpr int kPollMs = 1000;
    static constexpr int kStrClear = 5359; // "Clear"
    static constexpr int kStrDone = 4788;  // "Do&ne"
    // Tests reach a card on another port and poll faster; 0 restores the program's.
    static void SetCardPort(uint16_t port);
    static void SetPollPeriod(int ms);

    // cardSlotIndex is 0-based; channelNumber as the view gives it (1..8,
    // 0 for none).
    CLUMOStatSheet(CMEROeditDoc& doc, int cardSlotIndex, int channelNumber, QWidget* parent = nullptr);
    ~CLUMOStatSheet() override;

    CMEROeditDoc& Document() const { return m_doc; }
    int CardSlot() const { return m_cardSlot; }
    int Channel() const { return m_channel; }
    // Store a value only when it is 0 or more and differs.
    void SetSheetCard(int slot);
    void SetSheetChannel(int channel);
    // The next page 2 reply's packet counts stay out of the rings.
    void SetClearPending() { m_clearPending = true; }
    bool IsClearPending() const { return m_clearPending; }
    CLUMOPropertyPage* ActiveStatPage() const;
    CLUMOStatusReceiver& Receiver() { return m_receiver; }

    void SendPoll();
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void done(int result) override;

protected:
    void OnInitDialog() override;
    bool event(QEvent* event) override;

private:
    void OnClear();
    // Stores the queued replies that still fit the card and channel shown.
    void StoreReplies();

    CMEROeditDoc& m_doc;
    int m_cardSlot = 0;
    int m_channel = -1;
    bool m_clearPending = false;
    bool m_started = false;
    WidgetMessageTarget m_target{this};
    CLUMOStatusReceiver m_receiver{m_target};
    CWndTimer m_pollTimer;
};
