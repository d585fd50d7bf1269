#pragma once
// "Configure Logging": where the intercom sends its log messages while its
// "Log to File" function is on: the editor on J1, J9, J10, USB, or at an IPv4
// address over Ethernet. OK sends the choice; without an answer the frame's
// previous setting comes back and the dialog stays open. In VIEW or SERVER
// state it only shows the setting and OK closes it as Cancel does.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "devices/LogConfig.h"
#include "ui/gui/ZunDialog.h"

class CMEROComm;
class CZunEdit;
class QLabel;
class QMenu;
class QPushButton;
class CZunRadioButton;

class CDlgLogConfig : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 514;
    static constexpr std::array<int, kLogTargetCount> kIdChoice = {1748, 1749, 2222, 2223, 1750};
    static constexpr int kIdPick = 2211;
    static constexpr int kIdAddress = 3001;
    // The control request that writes the setting (message code 274).
    static constexpr int kWriteRequest = 38;
    static constexpr int kWriteWaitSeconds = 5;

    using RequestWaiter = std::function<bool(int slot, int timeoutSeconds)>;
    // This computer's addresses (host order); tests give their own.
    using AddressSource = std::function<std::vector<uint32_t>()>;
    static void SetAddressSourceForTest(AddressSource source);
    // Runs the "<" menu at a screen point; answers the chosen command (1 to
    // n), 0 for none. Tests answer in place of the operator.
    using MenuRunner = std::function<int(QMenu& menu, const QPoint& at)>;
    void SetMenuRunner(MenuRunner runner) { m_menuRunner = std::move(runner); }

    // selection and address: the frame's setting, which link holds and OK
    // replaces; appMode answers the application mode word (0 ONLINE).
    CDlgLogConfig(int selection, uint32_t address, CMEROComm* link, std::function<int()> appMode,
                  RequestWaiter waiter, QWidget* parent = nullptr);

    CZunRadioButton* Choice(int target) const { return m_choices[size_t(target)]; }
    CZunEdit* AddressEdit() const { return m_address; }
    QPushButton* PickButton() const { return m_pick; }
    QPushButton* OkButton() const { return m_ok; }
    int Selection() const { return m_nSelection; }
    const std::vector<uint32_t>& LocalAddresses() const { return m_localAddresses; }

    void OnPick();
    void accept() override;

protected:
    void OnInitDialog() override;

private:
    void Refresh();

    CMEROComm* m_link;
    std::function<int()> m_appMode;
    RequestWaiter m_waiter;
    MenuRunner m_menuRunner;
    std::array<CZunRadioButton*, kLogTargetCount> m_choices{};
    CZunEdit* m_address = nullptr;
    QPushButton* m_pick = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    int m_nSelection;
    uint32_t m_nAddress;
    std::vector<uint32_t> m_localAddresses;
};
