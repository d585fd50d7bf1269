#pragma once
// What every panel family view (DMT-102, RWS-32, MFL-32) does the same way
// around its own keys: the panel selectors (number and name combos, marked
// when changed and greyed when restricted) with the connection lamp,
// choosing and stepping panels with the view's place kept in history, the
// round of link requests and its five-second refresh while ONLINE, the
// selected key, arrow moves and drops between the keys, and the frame's
// private messages. Each family answers the hooks for what it keeps apart:
// its panel record, what it reads from the link, its names and its rows.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QRect>

#include "icom/KeyAssn.h"
#include "model/MEROeditDoc.h"
#include "resources/gui/ResourceViewLink.h"
#include "ui/gui/ZunFormView.h"

class CKeyAssnGrid;
class CMEROComm;
class CPanelAssnEdit;
class CZBMSingle;
class CZunComboBoxEx;
class QGroupBox;
class QMimeData;

// The family's fixed facts the shared parts need.
struct PanelFamilyTraits {
    int viewKind;         // the view kind and id, and the key of its place in history
    int restrictionTable; // the rights table that restricts panels
    int framesCapability; // the intercom capability that numbers panels by frame
    bool sortNames;       // the name combo lists by name rather than by number
};

class CPanelFamilyView : public CZunFormView, public DocumentObserver {
    Q_OBJECT
public:
    static constexpr int kTimerMs = 5000;

    ~CPanelFamilyView() override;

    // Starts with no key selected and the mouse followed over the background.
    void OnInitialUpdate() override;
    void OnUpdate(DocumentObserver* sender, int hint, int hintObject) override;
    using CZunFormView::OnUpdate;
    CContext* GetViewContext() override;
    // The number combo when the operator lists by number, else the name combo.
    void FocusMainControl() override;
    int GetSelectedResource(int listIndex, const CContext& place) override;
    bool ClaimsCommand(int commandId) const override;
    CommandState UpdateCommand(int commandId) override;
    bool OnCommand(int commandId) override;
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    // The focused key shows in the status bar and, as the family keeps it,
    // in the view's place (called again when the key's assignment changes).
    void NoteSelectedKey(CPanelAssnEdit* edit);

    // What the operator does.
    void SelectPanel(int panel);
    virtual void CancelChanges() = 0;

    // Reads the shown panel from the intercom: one round at a time, ONLINE only.
    void RequestPanelData();
    virtual void RefreshScreen() = 0;
    void FillPanelList();
    void UpdatePanelSelectors();
    virtual bool IsPanelChanged(int panel) const = 0;

    // For the frame and tests.
    int PanelNumber() const { return m_panel; }
    bool IsLampOn() const { return m_lampOn; }
    CZunComboBoxEx* PanelNumberCombo() const { return m_panelNumberCombo; }
    CZunComboBoxEx* PanelNameCombo() const { return m_panelNameCombo; }
    CZBMSingle* Lamp() const { return m_lamp; }

protected:
    // One control and where it goes in the block the view lays out.
    using ControlPlace = std::pair<QWidget*, QRect>;

    CPanelFamilyView(const PanelFamilyTraits& traits, CMEROeditDoc& doc, ResourceViewLink link,
                     std::function<CKeyAssnGrid*()> palette, QWidget* parent);

    // Places the controls as one block, the rectangle they cover: centred
    // in a view larger than the block; in a smaller one it starts at the
    // top left and scrolls.
    void PlaceBlock(std::vector<ControlPlace>& places, int width, int height);

    // --- hooks for the family
    // Queues the shown panel's own reads on the link.
    virtual void QueuePanelReads(CMEROComm& comm) = 0;
    // The name the name combo lists for panel (1-based) of count.
    virtual std::string PanelName(int panel, int count, int frames, bool withFrames) const = 0;
    // Reads the shown panel again and shows it (after a choice or a cancel).
    virtual void RereadPanel();
    // Shows the panel the next/previous panel command stepped to.
    virtual void ShowSteppedPanel() { RereadPanel(); }
    virtual void ClearPanelChanges(int panel) = 0;
    // Focus moves from a key by an arrow key.
    virtual void MoveByArrow(CPanelAssnEdit* from, int direction) = 0;
    // The dragged assignment when a drop may land on target; nothing else.
    virtual bool AcceptsDrop(const QMimeData* mime, CPanelAssnEdit* target, KeyAssn& dragged) const = 0;
    // Runs an accepted drop of effect onto target.
    virtual void DropOnKey(int effect, CPanelAssnEdit& target, const KeyAssn& dragged) = 0;

    // The key that took the focus is the view's selected key (its
    // assignment in the status bar); a family that keeps its selection in
    // its place records it there too.
    virtual void RecordKeySelection(CPanelAssnEdit* edit) { (void)edit; }
    // Whether the selected key stays selected when the focus leaves it.
    virtual bool KeepsSelectedKey() const { return true; }
    // Forgets the selection recorded in the view's place (focus gone).
    void ForgetKeySelection();
    // The status bar over the view's background: the selected key, or no item.
    void ShowSelectedKeyStatus();
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

    // --- building blocks for the families
    // The view's font, fixed-pitch and bold: alphas line up as on the panel.
    QFont KeyFont() const;
    // The panel group (groupId) with its number and name combos and the connection lamp.
    void BuildPanelChooser(const QString& title, int groupId, int numberComboId, int nameComboId, int lampId);
    // A key edit of the view: its font, owner and focus; drops go to the view,
    // which knows the row and the modifiers.
    void AdoptKeyEdit(CPanelAssnEdit* edit, const QFont& font);
    // The key size of the key font, which every key takes.
    void MeasureKeys(const QFont& font);
    // The view's place in history names the panel shown first.
    void TakePanelFromContext();
    void SelectPanelCombos();
    void ShowLamp(bool on);
    // A key edit holds typing not yet stored: the view stays where it is.
    bool IsTypingHeld() const;
    CPanelAssnEdit* KeyAt(const QPoint& point) const;
    // Cancels the shown panel's changes or, when the operator says so, every panel's.
    void CancelPanelChanges(int messageId, int allItemsId);
    CKeyAssnGrid* Palette() const { return m_palette ? m_palette() : nullptr; }
    int PanelCount() const;
    CMEROeditDoc& Doc() const { return m_doc; }

    // A full refresh of the intercom's setup under way or waiting.
    bool IsFullRefreshOutstanding() const;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    CMEROeditDoc& m_doc;
    ResourceViewLink m_link;
    int m_panel = 1;
    bool m_lampOn = false;
    CPanelAssnEdit* m_selectedKey = nullptr;
    QGroupBox* m_panelGroup = nullptr;
    CZunComboBoxEx* m_panelNumberCombo = nullptr;
    CZunComboBoxEx* m_panelNameCombo = nullptr;
    CZBMSingle* m_lamp = nullptr;
    int m_keyWidth = 40;
    int m_keyHeight = 22;

    // The name combo's width in a layout: the designed width, or wider when
    // a panel's name needs more at the view's font.
    int NameComboWidth(int designed);

private:
    // The name combo's width the last layout was given (FillPanelList lays
    // the view out again when the names need another).
    int m_nameComboNeeds = 0;

    // Moves the view to another panel, keeping the old place in history;
    // false when panel is the shown one or none.
    bool GoToPanel(int panel);
    void StepPanel(bool forwards);

    PanelFamilyTraits m_traits;
    std::function<CKeyAssnGrid*()> m_palette;
    int m_timerId = 0;
    std::vector<CPanelAssnEdit*> m_allKeys;
};
