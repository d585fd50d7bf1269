#pragma once
// "Add Intercom": the name of a new intercom profile and its main and partner
// addresses. A silent search on the network runs while the dialog is open;
// "<" takes the addresses of the active intercom that answered with the
// typed name. The dialog writes nothing to the settings itself.

#include <functional>
#include <map>
#include <string>

#include "prefs/IcomSearchSocket.h"
#include "ui/gui/ZunDialog.h"

class QLineEdit;
class QPushButton;

class CDlgAddIcom : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 507;
    static constexpr int kIdName = 3001;
    static constexpr int kIdMainAddress = 3002;
    static constexpr int kIdPartnerAddress = 3003;
    static constexpr int kIdSearch = 2211;
    static constexpr int kIdTakeDiscovered = 2212;
    static constexpr int kMaxNameLength = 4;

    // The Available Intercoms dialog: true on OK with the chosen intercom's
    // name, address and partner address texts.
    using SearchDialogRunner = std::function<bool(QWidget* parent, std::string& name, std::string& address,
                                                  std::string& partner)>;
    // Installed by the search dialog; without one "..." is disabled.
    static SearchDialogRunner SetSearchDialogRunner(SearchDialogRunner runner);

    explicit CDlgAddIcom(QWidget* parent = nullptr);
    ~CDlgAddIcom() override;

    // Where the silent search listens and sends (tests: 127.0.0.1 ports).
    void SetSearchEndpoints(const IcomSearchEndpoints& endpoints) { m_socket.SetEndpoints(endpoints); }

    std::string GetIntercomName() const;
    std::string GetMainAddress() const { return m_mainAddress; }
    std::string GetPartnerAddress() const { return m_partnerAddress; }

    const std::map<uint32_t, CIcomSearchResult>& Discovered() const { return m_discovered; }
    QLineEdit* NameEdit() const { return m_nameEdit; }
    QLineEdit* MainEdit() const { return m_mainEdit; }
    QLineEdit* PartnerEdit() const { return m_partnerEdit; }
    QPushButton* TakeButton() const { return m_take; }
    QPushButton* SearchButton() const { return m_search; }
    QPushButton* OkButton() const { return m_ok; }

    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void accept() override;

protected:
    void OnInitDialog() override;

private:
    void ReadFields();
    void ShowFields();
    void UpdateButtons();
    void OpenSocket();
    void OnTakeDiscovered();
    void OnSearch();

    QLineEdit* m_nameEdit;
    QLineEdit* m_mainEdit;
    QLineEdit* m_partnerEdit;
    QPushButton* m_search;
    QPushButton* m_take;
    QPushButton* m_ok;
    std::string m_name;
    std::string m_mainAddress;
    std::string m_partnerAddress;
    std::map<uint32_t, CIcomSearchResult> m_discovered;
    WidgetMessageTarget m_target;
    CIcomSearchSocket m_socket; // after m_target: closed before the target goes
};
