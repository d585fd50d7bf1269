#pragma once
// The base of every view that shows the items of one resource kind as rows
// of a CZunListCtrl: it requests the items from the intercom, builds each
// row from the item's row text, rebuilds only the rows the frame marks
// changed, and offers the clipboard, paste special, scroll flag, related
// view, search and cancel-changes commands on the selected item, and the
// printed list report. The row bookkeeping and the report's page layout are
// decided in ui/ListRowBook and ui/ListReportLayout.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <QFont>
#include <QTimer>

#include "platform/BitArray.h"
#include "model/MEROeditDoc.h"
#include "ui/ListReportLayout.h"
#include "ui/gui/ZunFormView.h"

class CContext;
class CZunListCtrl;
class QMenu;
class QPainter;
class QImage;
class QPrinter;
class ListViewFrame;

// Control ids of the lists in the view templates.
namespace ListViewIds {
constexpr int kList = 1678;
constexpr int kList2 = 1679;
constexpr int kList3 = 1680;
constexpr int kList4 = 1681;
} // namespace ListViewIds

// Private messages the list views take beside the refresh (0x8401).
namespace ListViewMsg {
constexpr uint32_t kFirmwareDownload = 0x8407; // lParam the download variant
constexpr uint32_t kCancelChanges = 0x8410;    // nonzero when cancelled
constexpr uint32_t kHasChanges = 0x8411;       // nonzero when the current item has pending changes
constexpr uint32_t kCardOfSelection = 0x8422;
constexpr uint32_t kChannelOfSelection = 0x8423;
constexpr uint32_t kListRightClick = 0x8438;   // lParam the screen point (x low, y high word)
constexpr uint32_t kActivateList = 0x843A;     // wParam a list id 1678 to 1681
} // namespace ListViewMsg

// Menu commands the list views handle.
namespace ListViewCmd {
constexpr int kNext = 1473;
constexpr int kPrev = 1474;
constexpr int kAutoSizeColumns = 32955;
constexpr int kSortLists = 32947;
constexpr int kGoKeypanels = 20027;
constexpr int kGoPartyLineGains = 20028;
constexpr int kGoXptGains = 20029;
constexpr int kGoXptView = 20030;
constexpr int kGoPartyLines = 20031;
constexpr int kSearch = 20044;
constexpr int kScrollLocal = 20046;
constexpr int kScrollTrunk = 20047;
constexpr int kScrollProgram = 20048;
constexpr int kUplEnable = 20057;
constexpr int kShowInputAlphas = 20065;
constexpr int kShowInputAlphas2 = 20066;
constexpr int kPrint = 57607;
constexpr int kPrintDirect = 32889;
constexpr int kPrintPreview = 57609;
constexpr int kRefresh = 32873;
} // namespace ListViewCmd

class CListView : public CZunFormView, public DocumentObserver {
    Q_OBJECT
public:
    // doc: the program's document, which outlives the view.
    CListView(uint32_t viewId, CMEROeditDoc& doc, QWidget* parent = nullptr);
    // Clears the status bar's item and stops the timers; the frame calls
    // OnDestroy first, while the derived view still exists.
    ~CListView() override;
    // The view is about to go: the status bar's item is cleared and the
    // list layouts are saved unless they already were.
    void OnDestroy() override;

    CMEROeditDoc& Document() const { return m_doc; }
    int GetViewItemKind() const { return m_itemKind; }

    // ---- CZunFormView ----
    void OnInitialUpdate() override;
    void OnUpdate(int hint, int hintObject) override;
    bool CanPasteSpecial(int formatIndex) override;
    bool PasteSpecial(int formatIndex) override;
    // Clipboard data is outside input: a block shorter than the format's
    // record size is refused before anything is decoded or recorded for undo.
    bool PasteFromClipboard(int formatIndex, std::span<const uint8_t> data) override;
    int CopyToBuffer(int formatIndex, std::span<uint8_t> buffer) override;
    void SaveListLayouts() override;
    void ReloadListLayouts() override;
    int RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state) override;
    int GetSelectedResource(int listIndex, const CContext& place) override;
    void SelectResource(int itemNumber) override;
    void FocusMainControl() override;
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    // ---- DocumentObserver ----
    void OnUpdate(DocumentObserver* sender, int hint, int hintObject) override;

    // ---- The list-view operations ----
    virtual CZunListCtrl* GetListCtrl(int index);
    // A new right-click menu for the list (owned by the caller); none by default.
    virtual QMenu* CreateContextMenu();
    // The tab-separated row text of item (with marker characters); false
    // when the item has no row.
    virtual bool GetRowText(int item, std::string& text) = 0;
    virtual int GetItemCount();
    virtual void LoadItems();
    virtual void MarkRowChanged(int item);
    virtual void RefreshChangedRows();
    virtual bool UsesBulkLoad();
    virtual void RequestAllItems();
    // Calls ProcessItem for the item of each selected row of the loading
    // list, in display order; false at the first false.
    virtual bool ForEachSelected();
    // False at the first selected item that is not locked.
    virtual bool AreSelectedLocked();
    virtual bool ProcessItem(int item);
    virtual bool IsItemLocked(int item);
    // Whether the item's row names a port the user may not use (its rows
    // then carry marker 17); no row does in the base.
    virtual bool IsRowRestricted(int) { return false; }
    virtual void SortLists();
    // The report's page heading and rows; page is 1-based.
    virtual void PrintPageHeader(QPainter& painter, int page);
    virtual void PrintPage(QPainter& painter, int page, int flag);
    // Throws away the pending user changes of the item's data object.
    virtual void ClearItemChanged(int item);
    virtual void AnnounceSelection();
    virtual void OpenItemEditor(int item) = 0;
    // 0: the cancel-changes message; 1: its check-box caption.
    virtual int GetCancelChangesStringId(int which) = 0;
    virtual int GetItemType(int item);
    virtual void RequestItemRefresh(int item) = 0;
    virtual void ReloadAll(bool force);
    virtual void RefreshVisibleRows(int listIndex);
    virtual void RefreshRows(int listIndex, int firstRow, int lastRow);
    virtual void ReloadCurrentItem(bool all);
    virtual CContext* StoreSelectionInContext();
    virtual void ActivateList1678();
    virtual void ActivateList1679();
    virtual void ActivateList1680();
    virtual void ActivateList1681();
    virtual void ShowListContextMenu(int x, int y);

    // The item a paste special copies from: the current row's item here, the
    // browsed item in a membership view.
    virtual int GetPasteSourceItem();

    // Menu commands (the frame routes them; the enable rules below decide
    // whether they are offered). Answers whether the view handled it.
    bool ClaimsCommand(int commandId) const override;
    bool OnCommand(int commandId) override;
    CommandState UpdateCommand(int commandId) override;
    // During an undo restore the frame re-creates a view of the kind already
    // shown only when this answers true: the view shows another kind than
    // its context names. None does in the base.
    virtual bool HasItemChanged() const { return false; }

    // ---- State the tests and the derived views read ----
    int CurrentListIndex() const { return m_currentList; }
    int LoadingListIndex() const { return m_loadingList; }
    bool IsBusy() const { return m_busy; }
    bool IsFirstLoad() const { return m_firstLoad; }
    bool ShowsInputAlphas() const { return m_showInputAlphas; }
    bool AreEditsAllowed() const { return m_editsAllowed; }
    const CBitArray& ChangedRows() const { return m_changedRows; }
    // Whether the first refreshes still sort the list (8 s after the view began).
    bool InFirstSortWindow() const;
    // Moves the first-sort stamp back so that the window is closed.
    void CloseFirstSortWindow();
    // The report's layout from the last OnBeginPrinting.
    const ListReportLayout& ReportLayout() const { return m_report; }
    // Prints the report to printer as the print loop does (begin, every
    // page, end); answers the pages printed.
    int PrintReport(QPrinter& printer);
    // Draws page of the report for printer onto an image of the printer's
    // page size, with the same layout and fonts (a picture of the page).
    QImage RenderReportPage(QPrinter& printer, int page);

    // List styles the commands look at (the program's LVS_SHOWSELALWAYS and
    // LVS_ALIGNLEFT).
    void SetListStyles(bool showSelAlways, bool alignLeft);
    bool ListShowsSelAlways() const { return m_showSelAlways; }
    bool ListAlignsLeft() const { return m_alignLeft; }

    // The first refreshes of a view sort the list during this window.
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kFirstSortWindow{8000};
    // The time the sort window is measured on; tests put in their own clock
    // (an empty function restores the steady clock).
    using ClockFn = std::function<Clock::time_point()>;
    static void SetClockForTests(ClockFn clock);
    static Clock::time_point Now();

signals:
    // A row's text was set again by a refresh (key = item - 1).
    void rowRefreshed(int item);
    // Every row was rebuilt.
    void rowsReloaded(bool force);

protected:
    // The frame's print loop.
    virtual void OnBeginPrinting(QPrinter& printer);
    virtual void OnPrint(QPainter& painter, int page);
    virtual void OnEndPrinting();
    void PrintView(QPrinter& printer) override;
    void UpdateAllViews(int hint, int hintObject) override;

    // The list's own window, created by the base; derived views set up its
    // columns in their constructor or OnInitialUpdate.
    CZunListCtrl* List() const { return m_list; }
    ListViewFrame& Frame() const;
    CContext* CurrentContext() const;
    // The item of the current row of the current list, 1 when none.
    int CurrentRowItem();
    // The marker a row starts with: locked (8), else pending (4) while the
    // item holds unsent changes, else restricted (17); 0 for none.
    char RowMarker(int item, bool modified);
    // Records an undo entry of (item kind, item) on the frame's undo stack.
    void PushUndo(int kind, int item);
    // The refresh timer: a derived view sets id and period before the view
    // is shown. Each tick after the link reported the view's requests sent
    // (refresh pending) asks for the items again.
    void SetRefreshTimer(int id, int periodMs);
    // Sets the frame's items-requested mark once a load has queued the
    // view's requests (every LoadItems that requests calls it).
    void MarkItemsRequested();
    // Wires a list's notifications to the view as the list with controlId
    // (1678 to 1681); views with a second list call it for that one.
    void ConnectList(CZunListCtrl* list, int controlId);
    int SelectedRowCount(int listIndex);

    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

    // Fields a derived view sets.
    int m_itemKind = -1;
    int m_alphaSize = 4;
    bool m_editsAllowed = false;
    bool m_showInputAlphas = false;
    bool m_layoutsSaved = false;
    bool m_busy = false;
    bool m_firstLoad = true;
    int m_currentList = 0;
    int m_loadingList = 0;
    int m_secondTimerId = 0;
    Clock::time_point m_firstSortStamp;
    CBitArray m_changedRows;
    // The report: its layout and fonts, set by OnBeginPrinting.
    ListReportLayout m_report;
    QFont m_reportHeadingFont;
    QFont m_reportBodyFont;

private:
    void ActivateListById(int controlId);
    void GoToRelatedView(int commandId);
    void SearchForSelected();
    void ToggleScrollFlag(int commandId);
    void ToggleShowInputAlphas();
    bool ScrollFlagCommandActs();
    void CancelChanges();
    void EditCurrentRow();
    void OnRefreshMessage(uintptr_t code, intptr_t lParam);
    void OnRefreshTick();
    static ClockFn& ClockSource();
    void ResizeChangedRows(bool markAll);
    std::string ShowInputAlphasEntry() const;

    CMEROeditDoc& m_doc;
    CZunListCtrl* m_list = nullptr;
    bool m_showSelAlways = true;
    bool m_alignLeft = false;
    bool m_refreshTimerStarted = false;
    bool m_destroyed = false; // OnDestroy ran
    bool m_inInitialUpdate = false;
    bool m_loadedInInitialUpdate = false; // a load during the initial update asked already
    int m_refreshTimerId = 0;
    int m_refreshPeriodMs = 0;
    QTimer m_refreshTimer;
    std::vector<ReportColumn> m_reportColumns; // collected for the page printed
};
