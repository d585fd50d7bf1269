#pragma once
// The keypanel view: the keypanel of one port drawn like the panel itself,
// sixteen key slots in bands (listen keys, talk keys at two levels, key
// labels), or two rows of sixteen keys for panels with an upper row, under a
// strip with the port, its scroll options, its panel and its status. Which
// key each edit addresses, what is shown, read-only, reserved or lit comes
// from the keypanel rules (keypanel/KeySlotRules.h); this class places the
// controls and draws what the rules decide.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "keypanel/KeyBlockSelection.h"
#include "keypanel/KeySlotRules.h"
#include "keypanel/KeyDragData.h"
#include "keypanel/KeypanelClipboard.h"
#include "model/MEROeditDoc.h"
#include "ui/Context.h"
#include "ui/gui/WndTimer.h"
#include "ui/gui/ZunFormView.h"

#include <QFont>
#include <QRect>
#include <QPointer>

class CKeyAssnEdit;
class CMEROComm;
class CNumEdit;
class CZBMSettings;
class CZBMStatus;
class CZunCheckBox;
class CZunComboBox;
class CZunComboBoxEx;
class CZunGroupBox;
class CZunODButton;
class CZunStatic;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QMimeData;
class QPainter;
class QPrinter;
struct KeypanelPrintState;
class QPushButton;
class QRubberBand;

// What the view needs of the main frame beyond the list views' services.
class KeypanelViewHost {
public:
    virtual ~KeypanelViewHost() = default;
    // The link driver; null when there is none.
    virtual CMEROComm* Link() = 0;
    // The frame is re-creating the view: nothing is drawn meanwhile.
    virtual bool IsBusy() const = 0;
    // Sets the frame busy and asks it (posted) to re-create the view.
    virtual void RecreateView() = 0;
    // Posts a menu command to the frame.
    virtual void PostCommand(int commandId) = 0;
    // The frame's general timer step now (its timer id 50).
    virtual void PostImmediateTick() {}
    // Waits, under a progress window, until the link has answered what was
    // asked of it; false when the operator cancelled.
    virtual bool WaitForLinkProgress() { return true; }
};

// The warning shown when the shown port is the output of an IFB. The frame
// installs the runner, which shows the IFB bus warning dialog over the frame's
// document; a view shown without a frame's runner warns of nothing.
using IfbBusWarningRunner = std::function<void(QWidget* parent, int port)>;
IfbBusWarningRunner SetIfbBusWarningRunner(IfbBusWarningRunner runner);

// Messages the view takes.
namespace KeypanelMsg {
constexpr uint32_t ShowRequestedPort = 0x8402; // wParam 1 forces a reload
constexpr uint32_t ReloadItem = 0x8409;
constexpr uint32_t AssignmentCommitted = 0x840E;
constexpr uint32_t GainsDisplayOff = 0x8516;
constexpr uint32_t OpenGainsDialog = 0x840F;
} // namespace KeypanelMsg


constexpr int kKeypanelViewTimer = 3;
constexpr int kKeypanelViewTimerMs = 2000;
// Every fifth tick of the view's timer asks for the whole port.
constexpr int kKeypanelFullRefreshTicks = 5;
// The control request that sets a key's state on the intercom.
constexpr int kKeyStateControlRequest = 24;

class CKeypanelView : public CZunFormView, public DocumentObserver {
    Q_OBJECT
public:
    // The form follows KeypanelShared().layoutIs32Key at construction.
    CKeypanelView(CMEROeditDoc& doc, std::unique_ptr<KeypanelViewHost> host, QWidget* parent = nullptr);
    ~CKeypanelView() override;

    void OnInitialUpdate() override;
    void OnUpdate(int hint, int hintObject) override;
    void OnUpdate(DocumentObserver* sender, int hint, int hintObject) override;
    int RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state) override;
    void FocusMainControl() override;
    void FocusSecondaryControl() override;
    CContext* GetViewContext() override;
    int GetSelectedResource(int listIndex, const CContext& place) override;
    void SelectResource(int port) override;
    int64_t MapHelpId(int64_t helpId) override;
    uint32_t GetViewId() const override { return uint32_t(m_form); }
    bool ClaimsCommand(int commandId) const override;
    bool OnCommand(int commandId) override;
    CommandState UpdateCommand(int commandId) override;
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    // Loads the shown port into every control; 1 when the view is being
    // re-created.
    int ShowPort();
    // Rebuilds the key slots; 1 when the frame is busy or the view is being
    // re-created (nothing is drawn then).
    int RefreshKeyRows(bool fillPageCombo);
    // Finds and focuses the first key of the shown port, from the search
    // position on, that holds the frame's searched assignment.
    void FindNextKeyAssn();
    // Asks the intercom to turn the focused key on or off.
    void SetFocusedKeyState(bool on);
    // Command 20024: the key assignment chooser for the focused key.
    void ChooseFocusedKeyAssignment();
    void FillPortCombo();
    void FillPageCombo();
    void ShowPortChangedMark();
    bool IsPortChanged(int port) const;
    void CheckPanelTypeChange();
    // The band of an edit (listen, talk, second talk, label); -1 for none.
    int FindKeyColumn(const CKeyAssnEdit* edit) const;
    CKeyAssnEdit* KeyEditFromPoint(const QPoint& point) const;
    // Shows another port (1..port count).
    void SelectPort(int port);
    // The port combo shows the shown port again.
    void ReselectShownPort();
    // Shows another entry of the page chooser.
    void SelectPageEntry(int index);

    // For tests and the frame: what is shown.
    int Form() const { return m_form; }
    int ShownPort() const { return m_port; }
    int ShownSetupPage() const { return m_setupPage; }
    int ShownPosition() const { return m_position; }
    int ShownTalkLevel() const { return m_talkLevel; }
    bool IsViewByPanelType() const { return m_viewByPanelType; }
    bool IsIfbBus() const { return m_ifbBus; }
    int TimerTicks() const { return m_timerTicks; }
    bool IsFullRefreshDue() const;
    int RefreshTimerId() const { return m_timerId; }
    bool IsRefreshArmed() const { return m_refreshArmed; }
    // The edits of a slot: band 0 listen (32-key form: upper row), 1 talk
    // (lower row), 2 second talk, 3 label; null where the form has none.
    CKeyAssnEdit* Edit(int band, int slot) const;
    CZunStatic* Lamp(bool talk, int slot) const;
    CZunStatic* KeyNumber(int slot, bool upper = false) const;
    CZunCheckBox* LatchBox(bool talk, int slot) const;
    CZunCheckBox* RestrictBox(bool talk, int slot) const;
    CZunComboBoxEx* PortCombo() const { return m_portCombo; }
    CNumEdit* PortEdit() const { return m_portEdit; }
    CZunComboBox* PageCombo() const { return m_pageCombo; }
    CZBMSettings* SettingsStrip() const { return m_settingsStrip; }
    CZBMStatus* StatusStrip() const { return m_statusStrip; }
    bool IsGainsDisplayOn() const { return m_gainsDisplay; }
    void SetGainsDisplay(bool on);
    // Level choice: the 16-key form shows talk levels n and n + 1, the
    // 32-key form one band of talk keys, listen keys or key labels.
    void ShowTalkLevel(int n);
    void ShowListenLevel(int n);
    void ShowKeyLabels();
    int ShownListenLevel() const { return m_listenLevel; }
    bool IsShowingKeyLabels() const { return m_compactShowsLabels; }
    bool IsShowingTalkKeys() const { return m_compactShowsTalk; }
    int KeyOffset() const { return m_keyOffset; }
    // The level menus of buttons 2211 and 2212: (text, command) per item,
    // command 0 for a separator.
    std::vector<std::pair<std::string, int>> ListenLevelMenu() const;
    std::vector<std::pair<std::string, int>> TalkLevelMenu() const;
    // Text of the view-mode item (Edit menu).
    std::string ViewModeMenuText() const;
    void AddViewMenuItems() override;
    // Takes the view's items off the Edit menu again.
    void RemoveViewMenuItems();
    // The gains dialog of the shown port (1291, 0x840F) and the keypanel
    // configuration sheet of the port (1292).
    void OpenGainsDialog();
    void OpenConfigurationSheet();

    // The block of key slots selected with the mouse (KeypanelViewBlock.cpp).
    const KeyBlockSelection& Block() const { return m_block; }
    // Ends a rubber-band drag and takes the highlight off a selected block.
    void ClearBlockSelection();
    void EndRubberBand();
    bool IsRubberBandActive() const { return m_rubberBandActive; }

    // Clipboard (KeypanelViewClipboard.cpp): the five keypanel formats.
    // A block selected with the mouse is the key block cut and copy take.
    bool CanCut() override;
    bool CanPaste(int formatIndex) override;
    void DeleteSelectionAfterCut() override;
    bool PasteFromClipboard(int formatIndex, std::span<const uint8_t> data) override;
    int CopyToBuffer(int formatIndex, std::span<uint8_t> buffer) override;
    int GetClipboardFormat(int formatIndex) override;
    size_t GetCopyDataSize(int formatIndex) override;
    // Paste special (KeypanelViewPasteSpecial.cpp).
    bool CanPasteSpecial(int formatIndex) override;
    bool PasteSpecial(int formatIndex) override;
    // Re-reads the ports of m_printPorts from the intercom ONLINE: mode 0
    // before printing, 1 before a paste special; false when cancelled.
    bool RefreshBeforePrint(int mode);
    // Printing (KeypanelViewPrint.cpp): the print options dialog and the
    // re-read of the chosen ports; TRUE when printing may go on.
    bool ShowPrintOptions();
    // The ports the next printout takes (1-based, list order) and what the
    // last printout measured: ports per page, pages, strip rows per panel.
    const std::vector<int>& PrintPorts() const { return m_printPorts; }
    bool PrintsStrips() const { return m_printStrips; }
    int PrintOutputSize() const { return m_printOutputSize; }
    int PrintStripContent() const { return m_printStripContent; }
    bool PrintsSelectedOnly() const { return m_printSelectedOnly; }
    int PrintPortsPerPage() const;
    int PrintPageCount() const;
    int PrintStripRows() const;
    int PrintStripFontPoints() const;
    // Where the laid-out content sits in the view, as scrolled now.
    QRect ContentRect() const { return m_contentRect.translated(-ScrollOffset()); }
    CZunODButton* GainsToggle() const { return m_gainsToggle; }
    // The selected key block; a paste of a format that carries one replaces it.
    const KeyBlockInfo& KeyBlock() const { return m_keyBlock; }
    void SetKeyBlock(const KeyBlockInfo& block) { m_keyBlock = block; }

    // Drag and drop of keys and labels (KeypanelViewDrop.cpp). The effect
    // is copy 1, move 2, link 4 as Qt numbers its drop actions; 0 refuses.
    uint32_t DragOverEffect(const QMimeData& mime, const QObject* source, const QPoint& point,
                            Qt::KeyboardModifiers modifiers) const;
    bool DropData(const QMimeData& mime, const QObject* source, const QPoint& point, uint32_t effect);

protected:
    void PrintView(QPrinter& printer) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Slot {
        CZunStatic* listenLamp = nullptr;
        CZunCheckBox* listenLatch = nullptr;
        CZunCheckBox* listenRestrict = nullptr;
        CKeyAssnEdit* listenEdit = nullptr;
        CZunStatic* keyNumber = nullptr;
        CZunStatic* upperKeyNumber = nullptr; // 32-key form
        CZunStatic* talkLamp = nullptr;
        CZunCheckBox* talkLatch = nullptr;
        CZunCheckBox* talkRestrict = nullptr;
        CKeyAssnEdit* talkEdit = nullptr;
        CKeyAssnEdit* talkEdit2 = nullptr; // 16-key form
        CKeyAssnEdit* labelEdit = nullptr; // 16-key form
        std::string numberText, upperNumberText;
    };

    void BuildControls();
    CKeyAssnEdit* MakeKeyEdit(int controlId, int slot);
    // The key font and size of the edits (set once the view is laid out).
    void FitKeyEdit(CKeyAssnEdit* edit);
    // The 16-key form's label edits, built the first time a port shows key
    // labels or someone asks for one; until then every label slot is hidden.
    void EnsureLabelEdits();
    void DrawKeyEdit(CKeyAssnEdit* edit, bool editBound, bool readOnly, bool twoColour, bool locked);
    void UpdateViewByPanelType();
    bool ChooseLayout();
    void SetBandCaptions();
    int PanelTypeAt(int position) const;
    void ApplyBinding(CKeyAssnEdit* edit, const KeyEditBinding& binding);
    void DrawSlot(int s, int t, const PanelKeyRange& range, const SlotBinding& binding, bool portRestricted);
    void DrawBox(CZunCheckBox* box, const KeyEditBinding& binding, bool bound, bool restrictBox, bool readOnly);
    // Places every control in the room the last layout gave, unscrolled.
    void PlaceBands();
    int SlotPitchFor(int width) const;
    void FollowFocus();
    // Widths of the top strip's fields, measured from their fixed texts.
    struct StripWidths {
        QFont font;
        int label = 0, portEdit = 0, portCombo = 0, scrollBox = 0, panelType = 0, pageCombo = 0, editButton = 0;
    };
    const StripWidths& MeasureStrip();
    void ShowPortScrollFlags();
    void ShowPanelSettings();
    void ShowPortStatus();
    void ShowAllKeyGains();
    void ShowKeyGain(CKeyAssnEdit* edit);
    void MarkPortComboItems();
    void OnBoxPressed(CZunCheckBox* box, bool talkBand, int slot, bool restrictBox);
    void OnScrollBox(int bit);
    // Commands and messages of the view's navigation.
    static bool IsNavigationCommand(int commandId);
    static bool IsListenLevelCommand(int commandId);
    bool OnNavigationCommand(int commandId);
    CKeyAssnEdit* FocusedKeyEdit() const;
    // The view's key edit a message names; null for any other value.
    CKeyAssnEdit* KeyEditOfParam(intptr_t lParam) const;
    bool IsTypingPending() const;
    bool CommitFocusedKeyEdit();
    void StepPort(bool next, bool numberOrder);
    void StepPage(bool next);
    void ToggleViewMode(bool allPorts);
    bool MoveKeyWindow(bool forward);
    void OnArrow(int direction, CKeyAssnEdit* edit);
    void OnPortFieldEnter();
    intptr_t CancelPortChanges();
    void OnAssignmentCommitted(CKeyAssnEdit* edit);
    void ClearKeyFrom(const CKeyAssnEdit& edit, int level);
    void PopUpLevelMenu(bool talk);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Rubber band: the selection under the rectangle, the status item.
    void SelectBlockUnder(const QRect& area);
    void SetSlotBlockLook(int slot, bool listenSide, bool talkSide);
    void ShowStatusItemUnderMouse();
    bool IsPortRestricted() const;
    // Online refresh (KeypanelViewRefresh.cpp).
    void RequestPanelData();
    void RequestPanelRefresh();
    void OnRefreshTick();
    void OnRefreshNotification(uintptr_t code);

    CMEROeditDoc& m_doc;
    std::unique_ptr<KeypanelViewHost> m_host;
    int m_form;

    CNumEdit* m_portEdit = nullptr;
    CZunComboBoxEx* m_portCombo = nullptr;
    CZunComboBox* m_pageCombo = nullptr;
    CZunCheckBox* m_trunkScrollCheck = nullptr;
    CZunCheckBox* m_localScrollCheck = nullptr;
    CZunCheckBox* m_programScrollCheck = nullptr;
    CZunCheckBox* m_panelScrollCheck = nullptr;
    CZunODButton* m_gainsButton = nullptr;
    CZunODButton* m_listenLevelButton = nullptr;
    CZunODButton* m_talkLevelButton = nullptr;
    CZunODButton* m_gainsToggle = nullptr;
    QPushButton* m_editButton = nullptr;
    QLabel* m_descriptionLabel = nullptr;
    QLabel* m_panelTypeLabel = nullptr;
    CZunGroupBox* m_talkGroup = nullptr;
    CZunGroupBox* m_listenGroup = nullptr;
    CZunGroupBox* m_labelGroup = nullptr;
    std::array<CZunGroupBox*, 4> m_topGroups{};
    QPushButton* m_prevKeysButton = nullptr;
    QPushButton* m_nextKeysButton = nullptr;
    CZBMSettings* m_settingsStrip = nullptr;
    CZBMStatus* m_statusStrip = nullptr;
    std::array<Slot, kKeySlots> m_slots{};
    std::array<SlotBinding, kKeySlots> m_bindings{};

    int m_port = 1;
    int m_setupPage = -1;
    int m_position = 0;
    int m_pageComboIndex = 0;
    bool m_refreshArmed = false;
    bool m_viewByPanelType = false;
    int m_keyCount = 0;
    int m_keyOffset = 0;
    int m_talkLevel = 0, m_listenLevel = 0;
    int m_captionSlot = -1;
    bool m_compactShowsTalk = true, m_compactShowsLabels = false;
    std::array<std::array<bool, kKeySlots>, 3> m_slotShown{};
    bool m_warnIfbBus = true;
    bool m_ifbBus = false;
    bool m_gainsDisplay = false;
    bool m_initialized = false;
    int m_lastPanelType = -1, m_lastViewByPanelType = -1;
    int m_panelType = 0;
    bool m_prevWanted = false, m_nextWanted = false;
    int m_minEditWidth = 0, m_editHeight = 0;
    QFont m_keyFont;
    StripWidths m_stripWidths;
    bool m_keyRowsDrawn = false;
    int m_viewWidth = 0, m_viewHeight = 0; // the room the last layout gave
    QMetaObject::Connection m_focusFollow;
    QRect m_contentRect; // where the content sits, in view coordinates unscrolled
    int m_timerId = 0;
    int m_timerTicks = 0;
    bool m_filling = false;
    bool m_portEditDirty = false;
    bool m_portEditBusy = false;
    // Modifiers of the last mouse release on an R or D box: Shift and Alt
    // widen the toggle to a range of slots.
    Qt::KeyboardModifiers m_boxModifiers;
    // Rubber-band selection: the button went down on the background
    // (m_mouseDown), the rectangle is being dragged, points in view
    // coordinates.
    KeyBlockSelection m_block;
    std::array<SlotBlockBands, kKeySlots> m_blockBands{};
    bool m_mouseDown = false;
    bool m_rubberBandActive = false;
    QPoint m_dragStart, m_dragPoint;
    QRubberBand* m_rubberBand = nullptr;
    KeyBlockInfo m_keyBlock;
    uint32_t m_dropEffect = 0; // the last drag over's answer
    // The Edit menu's separator and view-mode item this view added; a menu
    // rebuild deletes them with the old menu bar, and the view adds them again.
    QPointer<QAction> m_menuSeparator, m_menuItem;
    std::vector<int> m_printPorts; // 1-based ports to print or paste onto
    // Print options, kept for the life of the view.
    bool m_printStrips = false;       // designation strips, else the assignment report
    bool m_printSelectedOnly = true;  // the ports chosen in the list, not all
    int m_printOutputSize = 1;        // strips: 0 compressed, 1 normal, 2 expanded
    int m_printStripContent = 0;      // strips: 0 talk, 1 listen assignments, 2 key labels
    bool m_printFromMenu = false;     // the options were just confirmed by "Print..."
    bool m_printFailed = false;       // the last printout could not begin
    std::shared_ptr<KeypanelPrintState> m_print; // what the last printout measured
    static bool IsPrintCommand(int commandId);
    bool OnPrintCommand(int commandId);
    bool RunPrint();
    void OnBeginPrinting(QPrinter& printer);
    void PrintHeader(QPainter& painter, int page);
    void PrintStrips(QPainter& painter, int page);
    void PrintSetupPageReport(QPainter& painter, int page);
    void CompleteDragBlock(const CKeyAssnEdit* edit, std::array<uint8_t, kKeyDragDataSize>* block) const;
    const CKeyAssnEdit* OwnKeyEdit(const QObject* object) const;
    bool InsertDrop(CKeyAssnEdit* target, const KeyDragData& data, const CKeyAssnEdit* from, uint32_t effect);
};
