#pragma once
// The IFB dialog: the IFB's input and output ports, its dim level, its
// listen source and tone override ports where the intercom and the
// preferences have them, the output port's gain, and its scroll boxes. Next
// and Prev walk the IFB list's rows; each applied IFB is one undo entry.

#include <string>

#include "ui/gui/EditDialog.h"

class CIFB;
class CNumEdit;
class CZunComboBoxEx;
class CZunEdit;
class QGroupBox;

class CDlgIFBEdit : public CEditDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 222;
    static constexpr int kIdDim = 1814;
    static constexpr int kIdGain = 1478;
    static constexpr int kIdListen = 1470;
    static constexpr int kIdListenList = 1472;
    static constexpr int kIdTone = 1477;
    static constexpr int kIdToneList = 990;
    static constexpr int kIdScrollGroup = 1780;

    CDlgIFBEdit(CMEROeditDoc& doc, CListView* owner, QWidget* parent = nullptr);

    CZunComboBoxEx* DimList() const { return m_dim; }
    CZunEdit* GainEdit() const { return m_gain; }
    CNumEdit* ListenEdit() const { return m_listen.edit; }
    CZunComboBoxEx* ListenList() const { return m_listen.list; }
    CNumEdit* ToneEdit() const { return m_tone.edit; }
    CZunComboBoxEx* ToneList() const { return m_tone.list; }

    void LoadItem() override;
    // Asks before an IFB with an input and no output is stored; the output
    // port number keeps the focus unless the operator says Yes.
    int ApplyChanges() override;
    // The controls the user may not change are drawn locked.
    void AfterNavigate() override;
    void GetBadInputNumberText(std::string& text) override;
    bool IsIncomplete() const;

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool saving) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A port number field beside its pick list, taken only while enabled.
    struct PortPair {
        CNumEdit* edit = nullptr;
        CZunComboBoxEx* list = nullptr;
        int value = 0;
        bool enabled = false;
        bool refused = false; // the last focus change refused the typed number
    };
    CIFB* TheIFB() const;
    void SetupPortPair(PortPair& pair, bool enabled);
    void LoadPortPair(PortPair& pair, int value, bool changed);
    void OnPairKillFocus(PortPair& pair);
    void OnPairListSelect(PortPair& pair);
    void FillDimList(int level);
    void UpdateGainText();

    QLabel* m_number;
    CZunComboBoxEx* m_dim;
    CZunEdit* m_gain;
    QGroupBox* m_scrollGroup;
    PortPair m_listen;
    PortPair m_tone;
    bool m_hasDim = false;
};
