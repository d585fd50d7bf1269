#pragma once
// The DMT-102 view: one panel, one mode at a time, its four setup pages as
// four rows of sixteen key edits, the mode's enable flag and active setup
// page, with the panel and mode choosers, the connection lamp, a refresh
// every five seconds while ONLINE, drops onto keys and the clipboard block.

#include <array>
#include <cstdint>
#include <functional>

#include "model/MEROeditDoc.h"
#include "panels/gui/DMTAssnEdit.h"
#include "resources/gui/ResourceViewLink.h"
#include "ui/gui/ZunFormView.h"

class CDMT102;
class CKeyAssnGrid;
class CZBMSingle;
class CZunCheckBox;
class CZunComboBox;
class CZunComboBoxEx;
class QGroupBox;
class QLabel;
class QPushButton;

class CDMT102View : public CZunFormView, public DMTKeyOwner, public DocumentObserver {
    Q_OBJECT
public:
    static constexpr int kViewKind = 25;
    static constexpr uint32_t kViewId = 25;
    static constexpr int kTimerMs = 5000;
    static constexpr int kFirstKeyId = 2080;
    static constexpr int kPanelNumberComboId = 1379, kPanelNameComboId = 2988;
    static constexpr int kModeComboId = 1805, kEnabledBoxId = 2226, kChangeSetupId = 1806;
    static constexpr int kLampId = 2264;

    CDMT102View(CMEROeditDoc& doc, ResourceViewLink link, std::function<CKeyAssnGrid*()> palette,
                QWidget* parent = nullptr);
    ~CDMT102View() override;

    void OnInitialUpdate() override;
    void OnUpdate(int hint, int hintObject) override;
    void OnUpdate(DocumentObserver* sender, int hint, void* hintObject) override;
    int RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state) override;
    void FocusMainControl() override;
    void FocusSecondaryControl() override;
    CContext* GetViewContext() override;
    int GetSelectedResource(int listIndex, const CContext& place) override;
    bool ClaimsCommand(int commandId) const override;
    CommandState UpdateCommand(int commandId) override;
    bool OnCommand(int commandId) override;
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    // Clipboard: "Intercom DMT-102", the panel's 416-byte record.
    int GetClipboardFormat(int formatIndex) override;
    size_t GetCopyDataSize(int formatIndex) override;
    int CopyToBuffer(int formatIndex, std::span<uint8_t> buffer) override;
    bool CanPaste(int formatIndex) override;
    bool PasteFromClipboard(int formatIndex, std::span<const uint8_t> data) override;

    // DMTKeyOwner
    int DMTPanel() const override { return m_panel; }
    int DMTUnit() const override { return m_shownMode; }
    CDMTAssnEdit* DMTKeyEdit(int index) const override;
    void OnDMTKeyCommitted() override { UpdatePanelSelectors(); }
    bool DMTHasUnsentChanges() const override { return IsPanelChanged(m_panel); }

    // What the operator does.
    void SelectPanel(int panel);
    void SelectMode(int mode);
    void OnEnabledClicked();
    void OnChangeSetup();
    void CancelChanges();
    // Command 20024: the key assignment chooser for the selected key
    // (DMT102ViewChooser.cpp).
    void ChooseSelectedKeyAssignment();

    // Reads the panel's data from the intercom (full: every mode).
    void RequestPanelData();
    void RefreshScreen();
    void FillPanelList();
    void UpdatePanelSelectors();
    bool IsPanelChanged(int panel) const;

    // For the frame and tests.
    int ShownMode() const { return m_shownMode; }
    int LastActivePage() const { return m_lastActivePage; }
    CZunComboBoxEx* PanelNumberCombo() const { return m_panelNumberCombo; }
    CZunComboBoxEx* PanelNameCombo() const { return m_panelNameCombo; }
    CZunComboBox* ModeCombo() const { return m_modeCombo; }
    CZunCheckBox* EnabledBox() const { return m_enabledBox; }
    QPushButton* ChangeSetupButton() const { return m_changeSetup; }
    QGroupBox* PageBox(int page) const { return m_pageBoxes[size_t(page)]; }
    CZBMSingle* Lamp() const { return m_lamp; }
    bool IsLampOn() const { return m_lampOn; }
    CDMTAssnEdit* SelectedKey() const { return m_selectedKey; }
    // The setup lock of the shown mode (the "Change Setup..." dialog's read-only flag).
    bool IsSetupLocked() const;
    // The key edit under a point of the view; null for none.
    CDMTAssnEdit* KeyEditAt(const QPoint& point) const;
    // The printed report over every panel (DMT102Report.cpp).
    void PrintReport(QPrinter& printer);

    // Shared by every DMT-102 view: the next request reads all three modes.
    static bool s_fullRead;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void PrintView(QPrinter& printer) override;

private:
    void BuildControls();
    CDMT102* PanelObject(int panel) const;
    int PanelCount() const;
    void SyncPalette();
    bool IsPanelLocked() const;
    bool IsKeyLocked() const;
    bool IsEnableLocked() const;
    // The dragged assignment when a drop may land on target; nothing else.
    bool AcceptsDrop(const QMimeData* mime, CDMTAssnEdit* target, KeyAssn& dragged) const;
    void MoveByArrow(CDMTAssnEdit* from, int direction);
    bool IsTypingHeld() const;

    CMEROeditDoc& m_doc;
    ResourceViewLink m_link;
    std::function<CKeyAssnGrid*()> m_palette;
    int m_panel = 1;
    int m_shownMode = 1;
    int m_lastActivePage = -1;
    int m_timerId = 0;
    bool m_lampOn = false;
    CDMTAssnEdit* m_selectedKey = nullptr;
    std::array<CDMTAssnEdit*, 64> m_keys{};
    std::array<QGroupBox*, 4> m_pageBoxes{};
    std::array<QLabel*, 16> m_columnLabels{};
    QGroupBox* m_panelGroup = nullptr;
    QGroupBox* m_modeGroup = nullptr;
    CZunComboBoxEx* m_panelNumberCombo = nullptr;
    CZunComboBoxEx* m_panelNameCombo = nullptr;
    CZunComboBox* m_modeCombo = nullptr;
    CZunCheckBox* m_enabledBox = nullptr;
    QPushButton* m_changeSetup = nullptr;
    CZBMSingle* m_lamp = nullptr;
    int m_keyWidth = 40;
    int m_keyHeight = 22;
    int m_alphaLength = 4; // the alpha length when the view was made
};
