#pragma once
// The crosspoints of one port in two lists: the ports it talks to (list 1,
// control 1678, the port as input) and the ports it listens to (list 0,
// control 1679, the port as output). The operator forces, inhibits or
// releases the selected crosspoints of the active list, each command one
// undo entry, and asks the intercom why a crosspoint stands as it does.
// Every port's map holds its crosspoints as input; a change to a crosspoint
// always goes into its input port's map, and the lock of a row follows the
// crosspoint's output (listening) port.

#include <cstdint>
#include <span>
#include <string>

#include "resources/gui/ResourceViewLink.h"
#include "ui/gui/ItemView.h"

class QLabel;
class QPushButton;
class CZunCheckBox;

class CXptTableView : public CItemView {
    Q_OBJECT
public:
    static constexpr uint32_t kViewId = 165;
    static constexpr int kViewKind = 16;
    // Controls and commands of the view.
    static constexpr int kForce = 4955;
    static constexpr int kInhibit = 4956;
    static constexpr int kRelease = 4957;
    static constexpr int kInspect = 4958;
    static constexpr int kShowClosedOnly = 1764;
    static constexpr int kDescription = 1741;
    static constexpr int kTalkingCaption = 2381;
    static constexpr int kListeningCaption = 2382;
    static constexpr int kRefreshTimerId = 13;
    static constexpr int kRefreshPeriodMs = 5000;
    // The clipboard block: the browsed port's map as input, then as output.
    static constexpr size_t kCopySize = 520;
    // At most this many selected rows take a command.
    static constexpr int kMaxSelected = 1024;

    CXptTableView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent = nullptr);

    // ---- CItemView / CListView ----
    void OnInitialUpdate() override;
    CContext* GetViewContext() override { return CurrentContext(); }
    CZunListCtrl* GetListCtrl(int index) override;
    QMenu* CreateContextMenu() override;
    bool GetRowText(int item, std::string& text) override;
    bool IsItemLocked(int item) override;
    bool AreSelectedLocked() override;
    void ReloadAll(bool force) override;
    void RefreshChangedRows() override;
    void SetBrowsedItem(int item) override;
    void RequestBrowsedItem(int item) override;
    void AfterBrowseReload(void* hint) override;
    bool IsItemModified(int item) override;
    void ReloadCurrentItem(bool all) override;
    int GetCancelChangesStringId(int which) override;
    int GetClipboardFormat(int formatIndex) override;
    size_t GetCopyDataSize(int formatIndex) override;
    int CopyToBuffer(int formatIndex, std::span<uint8_t> buffer) override;
    bool PasteFromClipboard(int formatIndex, std::span<const uint8_t> data) override;
    int RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state) override;
    int BrowseColumnWidth() const override;
    bool ClaimsCommand(int commandId) const override;
    bool OnCommand(int commandId) override;
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    // ---- The view's own operations ----
    // operation 0 force, 1 inhibit, 2 release, on the active list's selection.
    void ApplyForceInhibit(int operation);
    // Asks the intercom (or, with the preference, the setup in memory) why
    // the crosspoint from input to output (both 0-based) stands as it does.
    void InspectCrosspoint(int input, int output);
    // Inspects the current row of the active list (port 1 without one).
    void InspectCurrentRow();
    void RequestCurrentItem();

    // The "Show Closed Only" flag is the run's, not the view's.
    static bool ShowClosedOnly();
    static void SetShowClosedOnly(bool on);

    // ---- State the tests read ----
    QPushButton* Button(int controlId) const;
    QLabel* DescriptionLabel() const { return m_description; }
    CZunListCtrl* TalkingList() { return GetListCtrl(1); }
    CZunListCtrl* ListeningList() { return GetListCtrl(0); }

protected:
    void OnBeginPrinting(QPrinter& printer) override;
    void OnPrint(QPainter& painter, int page) override;
    void PrintPageHeader(QPainter& painter, int page) override;

private:
    // The crosspoint of row port in list (1: browsed port as input).
    struct Crosspoint {
        int input;
        int output;
    };
    Crosspoint CrosspointOf(int list, int port) const;
    bool IsRowLocked(int list, int port) const;
    bool BuildRowText(int list, int port, std::string& text);
    void RebuildRow(int list, int port);
    void OnShowClosedOnly();

    ResourceViewLink m_link;
    CZunListCtrl* m_listening = nullptr; // list 0, control 1679
    QLabel* m_talkingCaption = nullptr;
    QLabel* m_listeningCaption = nullptr;
    QLabel* m_description = nullptr;
    QPushButton* m_force = nullptr;
    QPushButton* m_inhibit = nullptr;
    QPushButton* m_release = nullptr;
    QPushButton* m_inspect = nullptr;
    CZunCheckBox* m_showClosed = nullptr;
    bool m_printingSecondHalf = false;
};
