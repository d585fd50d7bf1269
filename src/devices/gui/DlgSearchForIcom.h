#pragma once
// "Available Intercoms": broadcasts one search on the network, lists the
// intercom controllers that answer while the dialog is open and hands the
// chosen one's name, address and partner address back to its caller.

#include <cstdint>
#include <map>
#include <string>

#include "prefs/IcomSearchSocket.h"
#include "ui/gui/ZunDialog.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CDlgSearchForIcom : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 486;
    static constexpr int kIdList = 1678;
    static constexpr int kIdSelectedGroup = 1741;
    // Value fields: name, type, status, address, partner, connections, description.
    static constexpr int kIdFirstValue = 2571;
    // Their labels, in the same order.
    static constexpr int kIdFirstLabel = 2578;
    static constexpr int kDetailCount = 7;
    static constexpr int kIconSize = 16;

    explicit CDlgSearchForIcom(QWidget* parent = nullptr);

    // Runs the dialog; true on OK with the chosen intercom's texts.
    static bool Run(QWidget* parent, std::string& name, std::string& address, std::string& partner,
                    const IcomSearchEndpoints& endpoints = {});

    // Where the search listens and sends (tests: 127.0.0.1 ports).
    void SetSearchEndpoints(const IcomSearchEndpoints& endpoints) { m_socket.SetEndpoints(endpoints); }

    QTreeWidget* List() const { return m_list; }
    QPushButton* OkButton() const { return m_ok; }
    QGroupBox* SelectedGroup() const { return m_selected; }
    // index 0 to kDetailCount - 1, in the order of the ids.
    QLabel* ValueField(int index) const { return m_values[index]; }
    const std::map<uint32_t, CIcomSearchResult>& Results() const { return m_results; }

    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void accept() override;

    std::string m_strSelectedName;
    std::string m_strSelectedAddress;
    std::string m_strSelectedPartner;

protected:
    void OnInitDialog() override;

private:
    QTreeWidgetItem* RowOf(uint32_t address) const;
    void OnSelectionChanged();
    void ShowDetails(const CIcomSearchResult& result);
    void ClearDetails();
    void EnableDetails(bool on);
    void EnableOk(bool on);

    QTreeWidget* m_list;
    QGroupBox* m_selected;
    QLabel* m_labels[kDetailCount];
    QLabel* m_values[kDetailCount];
    QPushButton* m_ok;
    std::map<uint32_t, CIcomSearchResult> m_results; // one answer per intercom address
    WidgetMessageTarget m_target;
    CIcomSearchSocket m_socket; // after m_target: closed before the target goes
};
