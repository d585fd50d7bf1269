#pragma once
// The DMT-102 view: one panel, one mode at a time, its four setup pages as
// four rows of sixteen key edits, the mode's enable flag and active setup
// page, with the panel and mode choosers, the connection lamp, a refresh
// every five seconds while ONLINE, drops onto keys and the clipboard block.

#include <array>
#include <cstdint>
#include <functional>

#include "panels/gui/DMTAssnEdit.h"
#include "panels/gui/PanelFamilyView.h"

class CDMT102;
class CZunCheckBox;
class CZunComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

class CDMT102View : public CPanelFamilyView, public DMTKeyOwner {
    Q_OBJECT
public:
    static constexpr int kViewKind = 25;
    static constexpr uint32_t kViewId = 25;
    static constexpr int kFirstKeyId = 2080;
    static constexpr int kPanelNumberComboId = 1379, kPanelNameComboId = 2988;
    static constexpr int kModeComboId = 1805, kEnabledBoxId = 2226, kChangeSetupId = 1806;
    static constexpr int kLampId = 2264;
    static constexpr int kPanelGroupId = 2958, kModeGroupId = 2959;
    static constexpr int kFirstPageBoxId = 1807, kFirstColumnLabelId = 2394;

    CDMT102View(CMEROeditDoc& doc, ResourceViewLink link, std::function<CKeyAssnGrid*()> palette,
                QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    void OnUpdate(int hint, int hintObject) override;
    using CPanelFamilyView::OnUpdate;
    int RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state) override;
    void FocusSecondaryControl() override;
    int64_t MapHelpId(int64_t helpId) override;
    bool ClaimsCommand(int commandId) const override;
    CommandState UpdateCommand(int commandId) override;
    bool OnCommand(int commandId) override;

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
    void SelectMode(int mode);
    void OnEnabledClicked();
    void OnChangeSetup();
    void CancelChanges() override;
    // Command 20024: the key assignment chooser for the selected key
    // (DMT102ViewChooser.cpp).
    void ChooseSelectedKeyAssignment();

    void RefreshScreen() override;
    bool IsPanelChanged(int panel) const override;

    // For the frame and tests.
    int ShownMode() const { return m_shownMode; }
    int LastActivePage() const { return m_lastActivePage; }
    CZunComboBox* ModeCombo() const { return m_modeCombo; }
    CZunCheckBox* EnabledBox() const { return m_enabledBox; }
    QPushButton* ChangeSetupButton() const { return m_changeSetup; }
    QGroupBox* PageBox(int page) const { return m_pageBoxes[size_t(page)]; }
    CDMTAssnEdit* SelectedKey() const { return static_cast<CDMTAssnEdit*>(m_selectedKey); }
    // The setup lock of the shown mode (the "Change Setup..." dialog's read-only flag).
    bool IsSetupLocked() const;
    // The key edit under a point of the view; null for none.
    CDMTAssnEdit* KeyEditAt(const QPoint& point) const { return static_cast<CDMTAssnEdit*>(KeyAt(point)); }
    // The printed report over every panel (DMT102Report.cpp).
    void PrintReport(QPrinter& printer);

    // Shared by every DMT-102 view: the next request reads all three modes.
    static bool s_fullRead;

protected:
    void PrintView(QPrinter& printer) override;
    // Reads the panel's data from the intercom (full: every mode).
    void QueuePanelReads(CMEROComm& comm) override;
    std::string PanelName(int panel, int count, int frames, bool withFrames) const override;
    void RereadPanel() override;
    void ShowSteppedPanel() override { OnUpdate(0, 0); }
    void ClearPanelChanges(int panel) override;
    void MoveByArrow(CPanelAssnEdit* from, int direction) override;
    bool AcceptsDrop(const QMimeData* mime, CPanelAssnEdit* target, KeyAssn& dragged) const override;
    void DropOnKey(int effect, CPanelAssnEdit& target, const KeyAssn& dragged) override;

private:
    void BuildControls();
    CDMT102* PanelObject(int panel) const;
    void SyncPalette();
    bool IsPanelLocked() const;
    bool IsKeyLocked() const;
    bool IsEnableLocked() const;

    int m_shownMode = 1;
    int m_lastActivePage = -1;
    std::array<CDMTAssnEdit*, 64> m_keys{};
    std::array<QGroupBox*, 4> m_pageBoxes{};
    std::array<QLabel*, 16> m_columnLabels{};
    QGroupBox* m_modeGroup = nullptr;
    CZunComboBox* m_modeCombo = nullptr;
    CZunCheckBox* m_enabledBox = nullptr;
    QPushButton* m_changeSetup = nullptr;
    int m_alphaLength = 4; // the alpha length when the view was made
};
