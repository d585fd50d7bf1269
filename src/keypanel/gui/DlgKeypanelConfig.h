#pragma once
// The keypanel configuration sheet of one port: which panel types make up its
// keypanel and which setup page each panel shows (Setup), its priorities,
// poll delay, IFB listen destination and options (Advanced), and its VOX
// settings (Vox). Changes go into the document as pending user edits; OK or
// Apply records them as one undo entry.

#include <array>
#include <cstdint>
#include <vector>

#include <QListWidget>

#include "keypanel/KeypanelSetupRules.h"
#include "platform/gui/WidgetMessageTarget.h"
#include "ui/gui/ZunPropertyPage.h"
#include "ui/gui/ZunPropertySheet.h"

class CMEROeditDoc;
class CNumEdit;
class CUndoObList;
class CZBMSettings2;
class CZBMSingle;
class CZunCheckBox;
class CZunComboBoxEx;
class CZunRadioButton;
class CZunSpinner;
class CZunStatic;
class QGroupBox;
class QLabel;
class QPushButton;

// What the three pages share: the port, the undo list the sheet lends while
// OK or Apply runs, the dirty, validating and cancelling states, and Enter in
// one of the program's edits as OK.
class CKPConfigPage : public CZunPropertyPage, public PrivateMessageReceiver {
    Q_OBJECT
public:
    CKPConfigPage(uint16_t pageId, int captionString, int pageIndex, CMEROeditDoc& doc, int port);

    void SetUndoList(CUndoObList* list) { m_undo = list; }
    bool IsDirty() const { return m_dirty; }

    bool OnSetActive() override;
    bool OnKillActive() override;
    void OnCancel() override;
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    // The page the last sheet of the run ended on: 0 Setup, 1 Advanced, 2 Vox.
    static int& LastPageIndex();

protected:
    bool event(QEvent* event) override;
    void MarkDirty();
    // Adds the record of an item to the lent undo list.
    void AddUndo(int kind);
    bool IsPortRestricted() const;
    // A control group is locked when the port is restricted or the right lacking.
    bool IsLockedBy(const char* right) const;

    CMEROeditDoc& m_doc;
    int m_port;
    CUndoObList* m_undo = nullptr;
    bool m_dirty = false;
    bool m_validating = false;
    bool m_cancelling = false;

private:
    int m_pageIndex;
};

// The leave-listen-active list: one checkable row per setup page; a click
// toggles the row's check and never selects it.
class CLLAList : public QListWidget {
    Q_OBJECT
public:
    explicit CLLAList(QWidget* parent = nullptr);
    bool IsChecked(int row) const;
    void SetChecked(int row, bool on);
    // Marked rows show the changed background.
    void SetMarked(int row, bool on);
    bool IsMarked(int row) const;

signals:
    void rowToggled(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class CKPSetupPage : public CKPConfigPage {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 321;
    static constexpr int kIdType0 = 1384, kIdPage0 = 2218;
    static constexpr int kIdByType = 1748, kIdByPage = 1749, kIdSetupRestrict = 1353, kIdRestrictCell = 2228;
    static constexpr int kIdUserTypes = 2222, kIdReportedTypes = 2223, kIdCopy = 2227;
    static constexpr int kIdLLAList = 2442, kIdLLAGroup = 2443;

    CKPSetupPage(CMEROeditDoc& doc, int port);

    void OnInitDialog() override;
    bool DoDataExchange(bool saveAndValidate) override;
    void LoadPageValues(bool reload) override;
    void StorePageValues(bool apply) override;

    CZunComboBoxEx* TypeCombo(int panel) const { return m_typeCombos[size_t(panel)]; }
    CZunComboBoxEx* PageCombo(int panel) const { return m_pageCombos[size_t(panel)]; }
    CZunCheckBox* SetupRestrictBox() const { return m_restrict; }
    CZunRadioButton* ByTypeButton() const { return m_byType; }
    CZunRadioButton* BySetupPageButton() const { return m_byPage; }
    CZunRadioButton* UserTypesButton() const { return m_userShown; }
    CZunRadioButton* ReportedTypesButton() const { return m_reportedShown; }
    QPushButton* CopyButton() const { return m_copy; }
    CLLAList* LeaveListenActiveList() const { return m_lla; }
    QGroupBox* LeaveListenActiveGroup() const { return m_llaGroup; }
    const KeypanelSetupRules::PageMap& SetupPages() const { return m_pages; }

private:
    void FillTypeCombos();
    void EnableSetupPageCombos();
    void ShowSetupPages();
    void OnTypeSelected(int panel);
    void OnSetupPageSelected(int panel);
    void OnDefaultView();
    void OnShowTypes(bool reported);
    void OnCopyReportedTypes();
    void OnSetupRestrict();
    void UpdateControls();
    void UpdateListMarks();
    bool Editable() const;

    KeypanelSetupRules::TypeChain m_userTypes{}, m_reportedTypes{}, m_shownTypes{};
    KeypanelSetupRules::PageMap m_pages{0, 15, 15, 15};
    bool m_setupRestrict = false;
    int m_defaultView = 1; // 0 by panel type, 1 by setup page
    int m_showType = 0;    // 0 set by user, 1 reported by the intercom
    bool m_filling = false;

    std::array<CZunComboBoxEx*, 4> m_typeCombos{};
    std::array<CZunComboBoxEx*, 4> m_pageCombos{};
    std::array<bool, 4> m_typeComboFillEnabled{};
    CZunRadioButton* m_byType = nullptr;
    CZunRadioButton* m_byPage = nullptr;
    CZunCheckBox* m_restrict = nullptr;
    CZBMSingle* m_restrictCell = nullptr;
    CZunRadioButton* m_userShown = nullptr;
    CZunRadioButton* m_reportedShown = nullptr;
    QPushButton* m_copy = nullptr;
    CLLAList* m_lla = nullptr;
    QGroupBox* m_llaGroup = nullptr;
};

class CKPAdvancedPage : public CKPConfigPage {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 176;
    static constexpr int kIdIfbPriority = 1166, kIdTrunkIfbPriority = 1165, kIdTrunkPriority = 1167;
    static constexpr int kIdPollDelay = 1798, kIdResetPollDelay = 1799, kIdPollCell = 2229;
    static constexpr int kIdListenPort = 1470, kIdListenAlpha = 1472, kIdOptionCells = 2207;
    static constexpr int kIdTone = 1356, kIdPrivacy = 1776, kIdDialout = 1775, kIdBhv = 992;
    static constexpr int kIdKeyLabels = 2957, kIdDoNotInterrupt = 2964, kIdActiveDevice = 1774;
    // Options top to bottom.
    enum Option { Tone, Privacy, Dialout, Bhv, KeyLabels, DoNotInterrupt, ActiveDevice, OptionCount };
    static constexpr int kPollDelayMax = 500;

    CKPAdvancedPage(CMEROeditDoc& doc, int port);

    void OnInitDialog() override;
    bool DoDataExchange(bool saveAndValidate) override;
    void LoadPageValues(bool reload) override;
    void StorePageValues(bool apply) override;

    CNumEdit* PriorityEdit(int which) const { return m_priorityEdits[size_t(which)]; }
    QLabel* PriorityLabel(int which) const { return m_priorityLabels[size_t(which)]; }
    CNumEdit* PollDelayEdit() const { return m_pollDelay; }
    QPushButton* ResetPollDelayButton() const { return m_resetPollDelay; }
    CNumEdit* ListenPortEdit() const { return m_listenPort; }
    CZunComboBoxEx* ListenAlphaBox() const { return m_listenAlpha; }
    CZunCheckBox* OptionBox(Option option) const { return m_options[size_t(option)]; }
    int ListenDestination() const { return m_listenDestination; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool PollDelayInUse() const;
    bool ReadListenPort();
    void ShowListenDestination();
    void UpdateStatusCells();
    void OnOption();
    void OnListenAlphaSelected();

    std::array<int, OptionCount> m_optionValues{};
    int m_pollDelayValue = 0;
    std::array<int, 3> m_priorities{1, 1, 1}; // IFB, trunk IFB, trunk
    std::array<int, 3> m_minPriorities{}, m_maxPriorities{};
    int m_listenDestination = 1;

    std::array<CNumEdit*, 3> m_priorityEdits{};
    std::array<QLabel*, 3> m_priorityLabels{};
    CNumEdit* m_pollDelay = nullptr;
    QPushButton* m_resetPollDelay = nullptr;
    CZBMSingle* m_pollCell = nullptr;
    QGroupBox* m_pollGroup = nullptr;
    CNumEdit* m_listenPort = nullptr;
    CZunComboBoxEx* m_listenAlpha = nullptr;
    CZBMSettings2* m_optionCells = nullptr;
    std::array<CZunCheckBox*, OptionCount> m_options{};
};

class CKPVoxPage : public CKPConfigPage {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 498;
    static constexpr int kIdEnable = 1036, kIdEnableCell = 2211, kIdViaUpl = 1037;
    static constexpr int kIdThreshold = 2976, kIdHoldTime = 2977, kIdThresholdSpin = 2965, kIdHoldSpin = 2966;

    CKPVoxPage(CMEROeditDoc& doc, int port);

    void OnInitDialog() override;
    bool DoDataExchange(bool saveAndValidate) override;
    void LoadPageValues(bool reload) override;
    void StorePageValues(bool apply) override;
    virtual void ShowThreshold();
    virtual void ShowHoldTime();

    // One press of an up-down control: delta +1 or -1.
    void StepThreshold(int delta);
    void StepHoldTime(int delta);

    CZunCheckBox* EnableBox() const { return m_enable; }
    CZunCheckBox* ViaUplBox() const { return m_viaUpl; }
    CZunStatic* ThresholdText() const { return m_thresholdText; }
    CZunStatic* HoldTimeText() const { return m_holdText; }
    CZunSpinner* ThresholdSpin() const { return m_thresholdSpin; }
    CZunSpinner* HoldTimeSpin() const { return m_holdSpin; }
    int Threshold() const { return m_threshold; }
    int HoldTime() const { return m_holdTime; }

private:
    bool Locked() const;
    void StepValue(int& value, int delta, int (*clamp)(int), CZunStatic& text);

    int m_enabled = 0;
    int m_threshold = 195;
    int m_holdTime = 5;
    CZunCheckBox* m_enable = nullptr;
    CZBMSingle* m_enableCell = nullptr;
    CZunCheckBox* m_viaUpl = nullptr;
    CZunStatic* m_thresholdText = nullptr;
    CZunStatic* m_holdText = nullptr;
    CZunSpinner* m_thresholdSpin = nullptr;
    CZunSpinner* m_holdSpin = nullptr;
};

class CKeypanelPropertySheet : public CZunPropertySheet {
    Q_OBJECT
public:
    static constexpr uint16_t kSheetId = 4628;

    CKeypanelPropertySheet(CMEROeditDoc& doc, int port, QWidget* parent);

    CKPSetupPage* SetupPage() const { return m_setup; }
    CKPAdvancedPage* AdvancedPage() const { return m_advanced; }
    CKPVoxPage* VoxPage() const { return m_vox; }

protected:
    void OnInitDialog() override;

private:
    // OK (close) or Apply with one compound undo list lent to the pages.
    void StoreWithUndo(bool close);

    CMEROeditDoc& m_doc;
    QWidget* m_owner;
    CKPSetupPage* m_setup;
    CKPAdvancedPage* m_advanced;
    CKPVoxPage* m_vox = nullptr;
};

// Runs the sheet modally for the port over the keypanel view.
void RunKeypanelConfigSheet(CMEROeditDoc& doc, int port, QWidget* view);
