#pragma once
// "Configuration Change": the connected intercom was resized, or another
// intercom answers; the program reads it again. The operator may make the
// new size the profile's default.

#include "ui/gui/ZunDialog.h"

class QCheckBox;
class QLabel;
class QPushButton;

class CDlgWarnIcomConfigChange : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 313;
    static constexpr int kIdMakeDefault = 1959;

    explicit CDlgWarnIcomConfigChange(QWidget* parent = nullptr);

    // The box "Make the current size the new system default" is ticked.
    bool MakeDefault() const;

    QCheckBox* MakeDefaultBox() const { return m_makeDefault; }
    QLabel* TextLabel() const { return m_text; }
    QPushButton* OkButton() const { return m_ok; }

private:
    QLabel* m_text;
    QCheckBox* m_makeDefault;
    QPushButton* m_ok;
};
