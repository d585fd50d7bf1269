#pragma once
// The base of the key assignment clear and replace windows: it runs one
// modify transfer on the link, shows its progress, and at the end asks the
// intercom how many assignments on how many panels it changed. The window
// always waits for the user, whose Cancel then reads "OK".

#include <cstdint>
#include <string>

#include "comm/TransferResultTexts.h"
#include "comm/WriteBuilder.h"
#include "ui/gui/Progress.h"
#include "ui/gui/ZunDialog.h"

class CMEROComm;
class QGroupBox;
class QLabel;
class QPushButton;

// What the clear and replace windows need of the frame window.
class ModifyAssnsHost {
public:
    virtual ~ModifyAssnsHost() = default;
    virtual CMEROComm& Link() = 0;
    virtual bool IsOnline() const = 0;
    // The open progress window the frame routes the transfer messages to;
    // null: none.
    virtual void SetOpenProgressDialog(PrivateMessageReceiver* dialog) = 0;
    // What the transfer's message is built from.
    virtual WriteContext TransferContext() = 0;
    // Clear: the name of a trunked intercom (0-based index; the frame
    // gives its matrix alpha).
    virtual std::string IntercomName(int intercom) const { return std::to_string(intercom + 1); }
    // Replace: the texts of the assignments searched for and put in place.
    virtual std::string SearchText() const { return {}; }
    virtual std::string ReplacementText() const { return {}; }
    virtual int PortCount() const { return 0; }
    // Replace: changes the document on every port's keypanel for the chosen
    // pages and adds what it changed to the counts.
    virtual void ReplaceInDocument(uint32_t& /*panels*/, uint32_t& /*assignments*/) {}
    virtual void RefreshViews() {}
};

class CDlgModifyAssns : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 335;
    static constexpr int kIdProceed = 2328, kIdCancel = 2, kIdGroup = 2327, kIdStatus = 2325, kIdResults = 2326;
    static constexpr int kIdAssignmentsLabel = 2891, kIdIntercomLabel = 2892;
    static constexpr int kIdAssignments = 2323, kIdIntercom = 2324;
    // Control slot of the modify result (code 201) and how long it is awaited.
    static constexpr int kModifyResultSlot = 25;
    static constexpr int kResultWaitMs = 5000;

    CDlgModifyAssns(ModifyAssnsHost& host, ModifyAssnsKind kind, QWidget* parent = nullptr);

    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void reject() override;

    QLabel* StatusLabel() const { return m_status; }
    QLabel* ResultsLabel() const { return m_results; }
    QPushButton* ProceedButton() const { return m_proceed; }
    QPushButton* CancelButton() const { return m_cancel; }
    bool IsRunning() const { return m_running; }
    // The length of the result wait (tests shorten it).
    void SetResultWait(int ms) { m_resultWaitMs = ms; }

protected:
    void OnInitDialog() override;
    void ShowStatus(int textId);
    // The end of a transfer (0x8505), or of a FILE-mode replace.
    void Finish();

    ModifyAssnsHost& m_host;
    ModifyAssnsKind m_kind;
    CProgress m_bar;
    QGroupBox* m_group;
    QLabel* m_status;
    QLabel* m_results;
    QLabel* m_assignmentsLabel;
    QLabel* m_intercomLabel;
    QLabel* m_assignments;
    QLabel* m_intercom;
    QPushButton* m_proceed;
    QPushButton* m_cancel;
    bool m_running = false;
    bool m_stopped = false;
    int m_pulled = 0;
    uint32_t m_panelCount = 0;
    uint32_t m_assignmentCount = 0;
    int m_resultWaitMs = kResultWaitMs;

private:
    void EndWaitCursor();
    bool m_waitCursor = false;
};
