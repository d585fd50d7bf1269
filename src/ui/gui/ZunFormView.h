#pragma once
// The base of every view shown in the main frame. It lays itself out on
// each resize through RecalcLayout, answers the frame's clipboard commands
// (private messages 0x8413 cut, 0x8414 copy, 0x8415 paste, 0x8416 paste
// special: wParam 0 asks whether the command is possible, any other value
// performs it), gives help per control and routes printing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include <QSize>
#include <QString>
#include <QWidget>

#include "platform/gui/WidgetMessageTarget.h"

class CContext;
class QMenu;
class QPrinter;
class QScrollBar;

// The MIME type under which a registered clipboard format travels.
QString ClipboardFormatMimeType(int format);

class CZunFormView : public QWidget, public PrivateMessageReceiver {
    Q_OBJECT
public:
    explicit CZunFormView(uint32_t viewId, QWidget* parent = nullptr);
    ~CZunFormView() override;

    // Puts the view into the frame at rect with the chosen font size.
    bool Create(QWidget* parent, const QRect& rect, bool visible);
    // After creation: the view fills itself and the frame's help follows it.
    virtual void OnInitialUpdate();
    // The document changed; hint 1 with hint object 2 follows a cut or paste.
    virtual void OnUpdate(int hint, int hintObject);

    // Clipboard. Formats are numbered from 0; the first index whose format
    // is 0 ends the view's list.
    virtual bool CanCut();
    virtual bool CanPaste(int formatIndex);
    virtual bool CanPasteSpecial(int formatIndex);
    virtual void DeleteSelectionAfterCut();
    virtual bool PasteSpecial(int formatIndex);
    virtual bool PasteFromClipboard(int formatIndex, std::span<const uint8_t> data);
    // Fills buffer (the size GetCopyDataSize gave); 0 when nothing was written.
    virtual int CopyToBuffer(int formatIndex, std::span<uint8_t> buffer);
    virtual void ShowContextMenu(QWidget* window, int x, int y);
    virtual int GetClipboardFormat(int formatIndex);
    virtual size_t GetCopyDataSize(int formatIndex);

    virtual void AddViewMenuItems();
    virtual void SaveListLayouts();
    virtual void ReloadListLayouts();
    // Lays the view out for a new size; answers the new layout state.
    virtual int RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state);
    virtual int GetFontPointSize() const { return m_fontPointSize; }
    // Takes 0 (the view's own size) or 9 to 14; anything else is ignored.
    virtual void SetFontPointSize(int size);
    virtual int GetTitleStringId() const { return m_titleStringId; }
    // Item number (1-based) of the selected resource that fits place; -1 for none.
    virtual int GetSelectedResource(int listIndex, const CContext& place);
    virtual void SelectResource(int itemNumber);
    virtual void FocusMainControl() = 0;
    virtual void FocusSecondaryControl();
    virtual CContext* GetViewContext() = 0;
    virtual uint32_t GetViewId() const { return m_viewId; }
    virtual int64_t MapHelpId(int64_t helpId) { return helpId; }
    // Help id of the control under point (view coordinates); -1 for none.
    virtual int64_t HelpHitTest(const QPoint& point);
    // The frame is replacing the view, which is deleted later from the event
    // loop: what it shows outside itself (the status bar's item) goes now,
    // before the next view shows its own.
    virtual void OnDestroy();

    // The frame's print commands; both do nothing in SERVER state. Printing
    // uses the program's printer, which Print Setup sets up.
    bool FilePrint();
    bool FilePrintPreview();

    // Command routing: the frame offers every command to the active view
    // first. A view claims the commands it carries out; for a claimed
    // command its UpdateCommand decides the enabled state, or leaves it to
    // the frame's rules (decided false). The base claims the print commands.
    struct CommandState {
        bool decided = false;
        bool enabled = true;
    };
    virtual bool ClaimsCommand(int commandId) const;
    virtual CommandState UpdateCommand(int commandId);
    // Carries out a claimed command; answers whether the view handled it.
    virtual bool OnCommand(int commandId);
    // Set while a print preview is shown: views do not lay themselves out then.
    static bool InPrintPreview();

    // The default right-click menu (Undo, Redo, Copy, Paste ...) is built by
    // the resource views; until they register a builder there is none.
    using MenuBuilder = std::function<void(QMenu&, CZunFormView&)>;
    static MenuBuilder SetDefaultMenuBuilder(MenuBuilder builder);

    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    // Scrolling, one mechanism for every view. A view that lays its
    // controls out as one block gives the block's size from its
    // RecalcLayout and places its controls as they stand unscrolled; when
    // the window is smaller than the block, scroll bars show, RecalcLayout
    // gets the room left beside them, and the base moves every control by
    // the scroll position. The focused control is brought into view (Tab
    // never lands on a control that cannot be seen) and the wheel over the
    // background scrolls. A view that never gives a size does not scroll.
    void SetScrollSizes(const QSize& content);
    QSize ScrollSizes() const { return m_scrollSizes; }
    QPoint ScrollOffset() const;
    QScrollBar* HorizontalScrollBar() const { return m_scrollBars[0]; }
    QScrollBar* VerticalScrollBar() const { return m_scrollBars[1]; }

    bool IsRefreshPending() const { return m_refreshPending; }
    void SetRefreshPending(bool pending) { m_refreshPending = pending; }
    int LayoutState() const { return m_layoutState; }

protected:
    // Draws the view on the printer or preview; the list views print their report.
    virtual void PrintView(QPrinter& printer);
    // Updates every view of the document; one view exists at a time.
    virtual void UpdateAllViews(int hint, int hintObject);

    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

    int m_titleStringId = 0;

    // Lays the view out again at its present size, as a resize does: a
    // view whose content changed calls it rather than placing its controls
    // itself, so the scroll bars and the scroll position follow.
    void RelayOut();

    // The status bar names no item, once: when the view goes or, for a view
    // deleted without the frame replacing it, in its destructor.
    void ClearItemStatusOnce();

private:
    intptr_t Cut(bool perform);
    intptr_t Copy(bool perform);
    intptr_t Paste(bool perform, bool special);
    void RunLayout();
    // The room left for the view's controls beside the shown scroll bars.
    QSize ViewportSize() const;
    // Shows the scroll bars the block needs at the view's size.
    void UpdateScrollBars();
    // Moves every control so that the content is scrolled by offset.
    void ScrollControlsTo(const QPoint& offset);
    // Scrolls so that widget, a control of the view, can be seen.
    void ScrollIntoView(QWidget* widget);

    uint32_t m_viewId;
    int m_fontPointSize = 0;
    int m_ownPointSize = 0;
    int m_previousWidth = -1;
    int m_previousHeight = -1;
    int m_layoutState = 0;
    bool m_refreshPending = true;
    bool m_itemStatusCleared = false;
    QSize m_scrollSizes;                         // invalid: the view does not scroll
    QScrollBar* m_scrollBars[2] = {nullptr, nullptr}; // horizontal, vertical
    QPoint m_scrolledBy;                         // how far the controls stand moved
    bool m_inLayout = false;
    QMetaObject::Connection m_focusFollow;
};
