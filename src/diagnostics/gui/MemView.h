#pragma once
// "Memory View": a hexadecimal and character dump of up to 256 bytes of the
// memory of one device of the connected intercom (a master controller, the
// standby controller or an I/O card). The operator picks the device and a
// start address; the view asks the intercom with the device memory request
// and asks again every 10 s while it is shown.

#include <cstdint>

#include <QFont>
#include <QTimer>

#include "model/MEROeditDoc.h"
#include "ui/gui/ZunEdit.h"
#include "ui/gui/ZunFormView.h"

class CMEROComm;
class CScrollEdit;
class CZunComboBoxEx;
class QComboBox;

// Control ids of the memory view.
namespace MemViewIds {
constexpr int kType = 1721;
constexpr int kInstance = 1717;
constexpr int kAddress = 1718;
constexpr int kAddressColumn = 1722;
constexpr int kHex = 1710;
constexpr int kChars = 1711;
} // namespace MemViewIds

// What the view shows, kept for the rest of the run so that it reopens with
// the last choice.
struct MemViewChoice {
    int typeIndex = 0;     // entry of the type combo
    uint32_t instance = 0; // 0-based entry of the instance combo
    uint32_t address = 0;  // the address the operator entered, in bytes
    uint32_t base = 0;     // the first byte of the dump, in bytes
};
MemViewChoice& CurrentMemViewChoice();

// The address entry: Enter and leaving it commit the address, Escape puts
// the committed one back; each goes to the view as a field message.
class CMemAddressEdit : public CZunEdit {
    Q_OBJECT
public:
    explicit CMemAddressEdit(QWidget* parent) : CZunEdit(parent, MemViewIds::kAddress) {}

protected:
    bool CommitsOnFocus() const override { return false; }
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

class CMemView : public CZunFormView, public DocumentObserver {
    Q_OBJECT
public:
    static constexpr uint32_t kViewId = 246;
    static constexpr int kTitleStringId = 4033;
    // The view asks again every 10 s once the link reported its request sent.
    static constexpr int kTimerPeriodMs = 10000;

    CMemView(CMEROeditDoc& doc, CMEROComm* comm, QWidget* parent = nullptr);
    ~CMemView() override;

    void OnInitialUpdate() override;
    void OnUpdate(int hint, int hintObject) override;
    void OnUpdate(DocumentObserver* sender, int hint, int hintObject) override;
    int RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state) override;
    void FocusMainControl() override;
    CContext* GetViewContext() override;
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    // The view's own operations.
    void FillInstanceCombo();
    void ShowDump();
    void RequestMemory();
    void Scroll(int32_t delta);
    void Refresh() { RequestMemory(); }

    // What the view works with now (the tests read them).
    uint32_t MemType() const { return m_memType; }
    int AddressUnit() const { return m_addressUnit; }
    uint8_t ByteCount() const;
    QComboBox* TypeCombo() const { return m_typeCombo; }
    CZunComboBoxEx* InstanceCombo() const { return m_instanceCombo; }
    CZunEdit* AddressEdit() const { return m_addressEdit; }
    CScrollEdit* AddressColumn() const { return m_addressColumn; }
    CScrollEdit* HexEdit() const { return m_hexEdit; }
    CScrollEdit* CharsEdit() const { return m_charsEdit; }

private:
    void ComputeAddressUnit();
    void CommitAddress();
    void RestoreAddress();
    void OnTypeChosen(int index);
    void OnInstanceChosen(int index);
    void OnTimerTick();
    void LayoutDumpEdits();
    bool IsActive() const;

    CMEROeditDoc& m_doc;
    CMEROComm* m_comm;
    uint32_t m_memType = 0;
    int m_addressUnit = 1;
    bool m_addressEdited = false;
    bool m_committing = false;
    QFont m_dumpFont;
    QTimer m_timer;
    QComboBox* m_typeCombo = nullptr;
    CZunComboBoxEx* m_instanceCombo = nullptr;
    CMemAddressEdit* m_addressEdit = nullptr;
    CScrollEdit* m_addressColumn = nullptr;
    CScrollEdit* m_hexEdit = nullptr;
    CScrollEdit* m_charsEdit = nullptr;
    QWidget* m_dumpBlock = nullptr;
};
