#pragma once
// The program's message boxes with behaviour of their own:
// - ShowMessageBoxEx: questions whose answer can be remembered ("Don't ask
//   me again"), Yes to All and No to All, Continue/Abort, captions from the
//   string table; button order and Escape rules as MessageBoxRules decides.
// - CTimedARIDlg: abort, retry or ignore after a transfer error; retries by
//   itself when the countdown runs out.
// - CDlgConfirmUndoChanges: confirms throwing away pending changes, for the
//   current item or (" &ALL") for all items.
// Every text is shown as plain text: it may carry names from files or the
// intercom.

#include <cstdint>
#include <map>
#include <string_view>

#include <QDialog>
#include <QString>

#include "ui/MessageBoxRules.h"
#include "ui/gui/WndTimer.h"
#include "ui/gui/ZunDialog.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;

// Shows the box over owner (null: no owner) and answers the pressed
// button's id (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No,
// 11 Continue, 12 Yes to All, 13 No to All) plus 0x01000000 or 0x02000000
// when the check box was ticked. helpContext is the Help button's topic.
int ShowMessageBoxEx(QWidget* owner, const QString& text, uint32_t flags, uint32_t helpContext = 0);
int ShowMessageBoxEx(QWidget* owner, std::string_view text, uint32_t flags, uint32_t helpContext = 0);
// The same box under a caption of the caller's (the prompts of core code).
int ShowMessageBoxCaptioned(QWidget* owner, const QString& text, const QString& caption, uint32_t flags,
                            uint32_t helpContext = 0);

class CMessageBoxEx : public QDialog {
    Q_OBJECT
public:
    CMessageBoxEx(QWidget* owner, const QString& text, const QString& caption, uint32_t flags,
                  uint32_t helpContext);

    const MsgBox::Plan& Plan() const { return m_plan; }
    // The button of an id (MsgBox::kIdYes ...), null when the box has none.
    QPushButton* Button(int id) const;
    QCheckBox* CheckBox() const { return m_check; }
    QLabel* TextLabel() const { return m_text; }

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowHelp();

    MsgBox::Plan m_plan;
    uint32_t m_helpContext;
    QLabel* m_text = nullptr;
    QCheckBox* m_check = nullptr;
    std::map<int, QPushButton*> m_buttons;
};

class CTimedARIDlg : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 451;
    static constexpr int kIdAbort = 1, kIdIgnore = 2, kIdRetry = 4;
    static constexpr int kIdCountdown = 2420, kIdMessage = 2422;
    static constexpr int kCountdownSeconds = 10;
    static constexpr int kTickMs = 1000;

    explicit CTimedARIDlg(QWidget* parent = nullptr);

    void SetMessage(const QString& text);
    // Cleared when the user must not ignore the error.
    void SetAllowIgnore(bool allow) { m_allowIgnore = allow; }
    // The length of one countdown second (tests shorten it).
    void SetTickInterval(int ms) { m_tickMs = ms; }
    int RemainingSeconds() const { return m_remaining; }

    QPushButton* Button(int id) const;
    QLabel* CountdownLabel() const { return m_countdown; }

    void reject() override;
    void done(int result) override;

protected:
    void OnInitDialog() override;

private:
    void OnTimer(int timerId);
    void ShowCountdown();

    QLabel* m_message;
    QLabel* m_countdown;
    QPushButton* m_abort;
    QPushButton* m_ignore;
    QPushButton* m_retry;
    CWndTimer m_timer;
    int m_remaining = kCountdownSeconds;
    int m_tickMs = kTickMs;
    bool m_allowIgnore = true;
};

class CDlgConfirmUndoChanges : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 235;
    static constexpr int kIdContinue = 1, kIdCancel = 2;
    static constexpr int kIdAllItems = 1755, kIdMessage = 1573;

    explicit CDlgConfirmUndoChanges(QWidget* parent = nullptr);

    // String numbers of the question and of the check box's caption.
    void SetMessageStringId(int id) { m_messageId = id; }
    void SetCheckCaptionStringId(int id) { m_checkCaptionId = id; }
    // After Continue: whether the action extends to all items.
    bool AllItems() const { return m_allItems; }

    QPushButton* Button(int id) const;
    QCheckBox* AllItemsBox() const { return m_allBox; }
    QLabel* MessageLabel() const { return m_message; }

protected:
    void OnInitDialog() override;

private:
    void OnContinue();

    int m_messageId;
    int m_checkCaptionId;
    bool m_allItems = false;
    QLabel* m_message;
    QCheckBox* m_allBox;
    QPushButton* m_continue;
    QPushButton* m_cancel;
};
