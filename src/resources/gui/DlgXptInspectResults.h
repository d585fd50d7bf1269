#pragma once
// "Crosspoint Inspection": waits for the intercom's answer about one
// crosspoint (at most 80 ticks of 100 ms, the status blinking once a second)
// and lists its state, its gains and every reason the intercom gives. In
// demonstration mode the answer is built from the setup in memory with
// reasons chosen at random.

#include <cstdint>
#include <functional>
#include <vector>

#include <QTimer>

#include "ui/gui/ZunDialog.h"

class CMEROComm;
class CMEROeditDoc;
class CZunListCtrl;
class QLabel;
class QPushButton;

class CDlgXptInspectResults : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 254;
    static constexpr int kList = 1763;
    static constexpr int kDetails = 1539;
    static constexpr int kStatus = 1762;
    static constexpr int kRepeat = 1761;
    static constexpr int kDone = 2;
    // The control request that asks the intercom (message code 105).
    static constexpr int kRequestSlot = 8;
    static constexpr int kTimerId = 2;
    static constexpr int kTickMs = 100;
    static constexpr int kTicks = 80;     // 8 seconds
    static constexpr int kBlinkTicks = 10; // once a second

    // comm may be null in demonstration mode; input and output are 0-based.
    CDlgXptInspectResults(CMEROeditDoc& doc, CMEROComm* comm, int input, int output, bool demo,
                          QWidget* parent = nullptr);

    // Clears the answered mark and queues the request for the crosspoint.
    static void QueueRequest(CMEROComm& comm, int input, int output);

    // One tick of the wait (the timer's, or a test's).
    void Tick();
    void OnRepeat();
    bool IsWaiting() const { return m_waiting; }
    QString StatusText() const;
    QString DetailsText() const;
    CZunListCtrl* List() const { return m_list; }
    QPushButton* RepeatButton() const { return m_repeat; }

    // Tests drive the ticks themselves: no timer runs while set.
    static void SetManualTicksForTests(bool manual);
    // The random numbers of the demonstration (an empty function restores
    // the program's own).
    static void SetRandomForTests(std::function<int()> random);

protected:
    void OnInitDialog() override;
    void done(int result) override;

private:
    void StartWaiting();
    void SetStatus(int stringId);
    bool IsAnswered() const;
    void ShowResult();
    std::vector<uint8_t> BuildDemoResult() const;

    CMEROeditDoc& m_doc;
    CMEROComm* m_comm;
    int m_input;
    int m_output;
    bool m_demo;
    int m_ticksLeft = kTicks;
    int m_blinkLeft = kBlinkTicks;
    bool m_blinkOn = true;
    bool m_waiting = false;
    QTimer m_timer;
    CZunListCtrl* m_list = nullptr;
    QLabel* m_details = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_repeat = nullptr;
    QPushButton* m_done = nullptr;
};
