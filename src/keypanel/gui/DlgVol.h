#pragma once
// The gains dialog of the keypanel view: the level at which the shown port
// hears one input port and one party line, each change applied at once with
// its own undo entry, the reset of all the port's listen gains, and the
// port's input and output trims for reference.

#include <string>

#include "keypanel/PortGainRules.h"
#include "ui/gui/ZunDialog.h"

class CMEROeditDoc;
class CNumEdit;
class CZunCheckBox;
class CZunComboBoxEx;
class CZunEdit;
class QGroupBox;
class QPushButton;

class CDlgVol : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 175;
    static constexpr int kIdInputPort = 1212, kIdInputAlpha = 1277, kIdXptGain = 1753;
    static constexpr int kIdPartyLine = 1214, kIdPartyLineAlpha = 1278, kIdPartyLineGain = 987;
    static constexpr int kIdReset = 1372, kIdInputTrim = 1777, kIdOutputTrim = 1778;
    // The result of Cancel.
    static constexpr int kCancelResult = 1476;

    // view: the keypanel view, which gets 0x8409 after every change; the
    // choice starts from the one remembered for the run.
    CDlgVol(CMEROeditDoc& doc, int outputPort, QWidget* view);

    // The title text the reset dialog repeats: number and alpha of the port.
    const std::string& PortText() const { return m_portText; }
    CNumEdit* InputPortEdit() const { return m_inputEdit; }
    CNumEdit* PartyLineEdit() const { return m_partyLineEdit; }
    CZunComboBoxEx* InputAlphaBox() const { return m_inputAlpha; }
    CZunComboBoxEx* PartyLineAlphaBox() const { return m_partyLineAlpha; }
    CZunComboBoxEx* XptGainBox() const { return m_xptGain; }
    CZunComboBoxEx* PartyLineGainBox() const { return m_partyLineGain; }
    CZunEdit* InputTrimEdit() const { return m_inputTrim; }
    CZunEdit* OutputTrimEdit() const { return m_outputTrim; }
    QPushButton* ResetButton() const { return m_reset; }
    QPushButton* OkButton() const { return m_ok; }

    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void reject() override;

protected:
    void OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateDisplay();
    void FillGainBox(CZunComboBoxEx& box);
    void SelectGain(CZunComboBoxEx& box, int gain);
    void OnGainChosen(int kind);
    void OnAlphaChosen(int kind);
    void OnNumberEntered(int controlId);
    void OnNumberEscape(int controlId);
    void MakeCurrent(int kind, int number);
    void OnReset();
    bool IsLocked(int kind) const;

    CMEROeditDoc& m_doc;
    QWidget* m_view;
    int m_outputPort;
    PortGainRules::GainChoice& m_choice;
    int m_xptLevel = 0, m_partyLineLevel = 0;
    std::string m_portText;
    bool m_inputTyping = false, m_partyLineTyping = false;
    bool m_closing = false;
    bool m_validating = false;

    CNumEdit* m_inputEdit;
    CZunComboBoxEx* m_inputAlpha;
    CZunComboBoxEx* m_xptGain;
    CNumEdit* m_partyLineEdit;
    CZunComboBoxEx* m_partyLineAlpha;
    CZunComboBoxEx* m_partyLineGain;
    QPushButton* m_reset;
    CZunEdit* m_inputTrim;
    CZunEdit* m_outputTrim;
    QPushButton* m_ok;
};

// "Port Gain Reset": which of the port's listen gains the reset sets back
// to unity.
class CDlgVolumeResetConfirmation : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 162;
    static constexpr int kIdPointToPoint = 1742, kIdPartyLines = 1744;

    CDlgVolumeResetConfirmation(CMEROeditDoc& doc, int outputPort, const std::string& portText, QWidget* parent);

    CZunCheckBox* PointToPointBox() const { return m_pointToPoint; }
    CZunCheckBox* PartyLineBox() const { return m_partyLines; }
    QPushButton* OkButton() const { return m_ok; }

protected:
    void OnInitDialog() override;
    void accept() override;

private:
    CMEROeditDoc& m_doc;
    int m_outputPort;
    CZunCheckBox* m_pointToPoint;
    CZunCheckBox* m_partyLines;
    QPushButton* m_ok;
};

// The gains dialog's title: "Gain Setup For Output Port " and the port text.
std::string GainDialogPortText(const CMEROeditDoc& doc, int port);
