#pragma once
// The frame's modeless "Search" window: which ports' keypanels hold an
// assignment, a jump to one of them, and in replace mode the hand-over of
// the chosen ports to the replace transfer. The frame's search control
// does the search; this window starts it, waits for it on its timer and
// lists its result. It is created hidden with the frame and only hidden
// and shown after that.

#include <cstdint>
#include <string>

#include "icom/KeyAssn.h"
#include "ui/gui/WndTimer.h"
#include "ui/gui/ZunDialog.h"

class CKeyAssnSearchCtrl;
class CMEROeditDoc;
class CZunListCtrl;
class QLabel;
class QPushButton;

// What the window needs of the frame.
class SearchExHost {
public:
    virtual ~SearchExHost() = default;
    virtual CMEROeditDoc* Document() = 0;
    virtual int AppMode() const = 0;
    // Posts a private message (0x850F) or a menu command to the frame.
    virtual void PostToFrame(uint32_t msg, uintptr_t wParam, intptr_t lParam) = 0;
    virtual void PostCommand(int commandId) = 0;
    // Runs the replace transfer modally over the search control's criteria.
    virtual void RunReplaceDialog() = 0;
    virtual void ReportError(int kind, const std::string& text) = 0;
};

class CSearchEx : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 403;
    static constexpr int kIdList = 1678, kIdGoToPanel = 2415, kIdReplace = 26, kIdRepeat = 24, kIdNewSearch = 23,
                         kIdDone = 1475;
    static constexpr int kIdLabel1 = 2891, kIdLabel2 = 2892, kIdValue1 = 2323, kIdValue2 = 2324;
    static constexpr int kTimerId = 2;
    static constexpr int kTimerMs = 600;
    static constexpr int kMaxTicks = 18;
    // The search hit message the frame shows a port's keypanel for.
    static constexpr uint32_t kMsgShowSearchHit = 0x850F;
    static constexpr int kCmdSearch = 32773;
    static constexpr int kCmdKeypanelView = 32772;

    CSearchEx(CKeyAssnSearchCtrl& search, SearchExHost& host, QWidget* parent = nullptr);
    ~CSearchEx() override;

    void SetSearchItem(const KeyAssn& assn);
    void SetReplaceItems(const KeyAssn& searched, const KeyAssn& replacement);

    // One tick of timer 2 (tests deliver the ticks themselves).
    void OnTimerTick();
    bool IsTimerRunning() const { return m_timer.IsRunning(); }
    int Countdown() const { return m_countdown; }
    int Mode() const { return m_mode; }

    CZunListCtrl* List() const { return m_list; }
    QPushButton* GoToPanelButton() const { return m_goToPanel; }
    QPushButton* ReplaceButton() const { return m_replace; }
    QPushButton* RepeatButton() const { return m_repeat; }
    QPushButton* NewSearchButton() const { return m_newSearch; }
    QPushButton* DoneButton() const { return m_done; }
    QLabel* Value1() const { return m_value1; }
    QLabel* Value2() const { return m_value2; }
    QLabel* Label2() const { return m_label2; }
    // The port of a result row.
    int PortOfRow(int row) const;

    void OnGoToPanel();
    void OnReplace();
    void OnRepeatSearch();
    void OnNewSearch();
    void OnDone();

    void accept() override { OnDone(); }
    void reject() override { OnDone(); }

protected:
    // The window places itself from the user's settings, not from the
    // dialogs' shared position memory.
    void OnInitDialog() override {}
    void closeEvent(QCloseEvent* event) override;

private:
    void Refresh();
    void FillList();
    void UpdateButtons();
    void EndWait(bool failed);
    void RestorePosition();
    void SavePosition();
    std::string TextOf(const KeyAssn& assn, bool anyAllowed) const;

    CKeyAssnSearchCtrl& m_search;
    SearchExHost& m_host;
    CZunListCtrl* m_list;
    QPushButton* m_goToPanel;
    QPushButton* m_replace;
    QPushButton* m_repeat;
    QPushButton* m_newSearch;
    QPushButton* m_done;
    QLabel* m_label1;
    QLabel* m_label2;
    QLabel* m_value1;
    QLabel* m_value2;
    KeyAssn m_searched = KeyAssn::Empty();
    KeyAssn m_replacement = KeyAssn::Empty();
    int m_mode = 0; // 0 search, 1 replace
    int m_countdown = 0;
    bool m_waitCursor = false;
    CWndTimer m_timer;
};
