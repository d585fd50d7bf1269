#pragma once
// The duplicate alpha dialogs: "Duplicate Alphas" (the warning on store,
// and the editable result list of the whole-setup check) and "Checking for
// duplicate alphas...", which runs that check on the window thread with a
// live progress bar, found count and Cancel.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model/DocDuplicates.h"
#include "resources/AlphaDisplay.h"
#include "ui/gui/ZunDialog.h"

class CMEROeditDoc;
class CZunListCtrl;
class QLabel;
class QProgressBar;
class QPushButton;

class CDlgWarnDuplicateAlpha : public CZunDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 263;
    static constexpr int kListLayout = 27111;
    static constexpr int kNewEntryLayout = 27127;

    // doc: where an editable entry is edited (null for the warning on store).
    explicit CDlgWarnDuplicateAlpha(CMEROeditDoc* doc = nullptr, QWidget* parent = nullptr);

    std::string title;
    std::string message;
    std::string newEntryLine;
    std::vector<DuplicateAlphaEntry> entries;
    std::vector<bool> editedEntries;
    bool entriesEditable = false;

    CZunListCtrl* EntryList() const { return m_list; }
    CZunListCtrl* NewEntryList() const { return m_newList; }
    QLabel* MessageLabel() const { return m_message; }
    QPushButton* SaveButton() const { return m_save; }
    QPushButton* CancelButton() const { return m_cancel; }

    // Edits the selected entry (list activation): the alpha dialog for its
    // item; a stored change marks the row changed.
    void OnEditEntry();

protected:
    void OnInitDialog() override;
    void done(int result) override;
    // Enter on the editable list edits the entry instead of closing.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetColumns(CZunListCtrl& list, bool first);

    CMEROeditDoc* m_doc;
    AlphaDisplay m_display;
    QLabel* m_message = nullptr;
    CZunListCtrl* m_list = nullptr;
    CZunListCtrl* m_newList = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};

// Shows the warning on store through CDlgWarnDuplicateAlpha.
class DuplicateAlphaWarningDialog : public DuplicateAlphaWarning {
public:
    int Show(const std::string& firstLine, const std::vector<DuplicateAlphaEntry>& entries,
             const std::string& message) override;
};

class CDlgDuplicateAlphaCheck : public CZunDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 295;
    static constexpr int kMsgProgress = 0x8403;

    CDlgDuplicateAlphaCheck(CMEROeditDoc& doc, QWidget* parent = nullptr);

    // The whole check: 1 (IDOK) without duplicates, 2 (IDCANCEL) when
    // cancelled, 6 (IDYES) after the result list was shown.
    int RunCheck();
    // Asks the running check to stop at its next step.
    void RequestCancel() { m_cancelRequested = true; }

    // What the last check found, in list order, and its work.
    const std::vector<DuplicateAlphaEntry>& Found() const { return m_entries; }
    int TotalSteps() const { return m_total; }
    QLabel* MessageLabel() const { return m_message; }
    // Tests look at the progress after each step (step, total).
    void SetStepHook(std::function<void(int, int)> hook) { m_stepHook = std::move(hook); }
    // Tests see the result list before it runs (it is modal).
    void SetResultHook(std::function<void(CDlgWarnDuplicateAlpha&)> hook) { m_resultHook = std::move(hook); }

    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

protected:
    void OnInitDialog() override;
    void reject() override;

private:
    void AddEntry(int kind, int number, uint16_t flags);

    CMEROeditDoc& m_doc;
    QLabel* m_message = nullptr;
    QProgressBar* m_bar = nullptr;
    bool m_cancelRequested = false;
    bool m_running = false;
    int m_total = 0;
    std::vector<DuplicateAlphaEntry> m_entries;
    std::map<uint32_t, size_t> m_entryOfKey;
    std::function<void(int, int)> m_stepHook;
    std::function<void(CDlgWarnDuplicateAlpha&)> m_resultHook;
};
