#pragma once
// "Edit GPI Input": the keypanel port, the key number on it and whether the
// GPI input acts as a talk key, a listen key or no key. Next and Prev walk
// the GPI inputs view's rows; each applied GPI input is one undo entry.

#include <string>

#include "ui/gui/EditDialog.h"

class CDigitalInput;
class CNumEdit;
class CZunRadioButton;

class CDlgDIEdit : public CEditDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 226;
    static constexpr int kIdKeyNumber = 1465;
    static constexpr int kIdTalk = 1484;
    static constexpr int kIdListen = 1485;
    static constexpr int kIdNoKey = 1487;

    CDlgDIEdit(CMEROeditDoc& doc, CListView* owner, QWidget* parent = nullptr);

    // The port list offers input alphas (the view's choice).
    void SetInputAlphas(bool on) { m_pickListOption = on ? 1 : 0; }

    CNumEdit* KeyNumberEdit() const { return m_key; }
    CZunRadioButton* TalkButton() const { return m_talk; }
    CZunRadioButton* ListenButton() const { return m_listen; }
    CZunRadioButton* NoKeyButton() const { return m_noKey; }
    int KeyNumber() const { return m_keyNumber; }

    void LoadItem() override;
    int ApplyChanges() override;
    // The fields are locked for a GPI input the user may not define.
    void AfterNavigate() override;
    void GetBadInputNumberText(std::string& text) override;
    void GetBadOutputNumberText(std::string& text) override;

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool saving) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CDigitalInput* TheInput() const;
    void OnKeyKillFocus();
    int ChosenKeyType() const;

    QLabel* m_number = nullptr;
    CNumEdit* m_key = nullptr;
    CZunRadioButton* m_talk = nullptr;
    CZunRadioButton* m_listen = nullptr;
    CZunRadioButton* m_noKey = nullptr;
    int m_keyNumber = 0;
    bool m_keyRefused = false; // the last focus change refused the typed key number
};
