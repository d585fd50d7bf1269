#pragma once
// "Logging": SERVER mode and talk/listen logging, the log mode set at
// start-up and the log file folder. VIRN and DALVEX intercoms have no serial
// log port, so that mode is neither offered nor kept for them.

#include "prefs/gui/PreferencePage.h"

class CLoggingOptionsPage : public CPreferencePage {
    Q_OBJECT
public:
    static constexpr int kIdSetMode = 1977;
    static constexpr int kIdModeDisable = 1978;
    static constexpr int kIdModeFile = 1743;
    static constexpr int kIdModeSerial = 1979;

    explicit CLoggingOptionsPage(const PreferencesSheetContext& context, QWidget* parent = nullptr);

    CZunRadioButton* ModeButton(int mode) const;
    int Mode() const { return m_mode; }

protected:
    void ReadGroups() override;
    void WriteGroups() override;
    void LoadOwnValues() override;
    void ApplyCapabilityRules() override;
    void StoreOwnValues() override;
    void ShowOwnValues() override;
    void LockOwnControls() override;
    void OnCheckClicked(int id) override;

private:
    bool m_setAtStartup = false; // the value of box 1977
    int m_mode = -1;
    bool m_modeChanged = false; // the user chose a mode since the last store
    CZunRadioButton* m_modes[3] = {};
};
