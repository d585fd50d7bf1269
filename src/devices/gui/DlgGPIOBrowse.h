#pragma once
// "Select PXB-16 ": lists every PXB-16 unit that answers a broadcast device
// query (sent as the dialog opens and again every 15 seconds) and hands the
// chosen unit's record to its caller. A filter may keep units off the list.

#include <cstdint>
#include <functional>
#include <map>

#include "devices/NetDeviceSocket.h"
#include "ui/gui/WndTimer.h"
#include "ui/gui/ZunDialog.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CDlgGPIOBrowse : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 516;
    static constexpr int kIdList = 2979;
    static constexpr int kQueryPeriodMs = 15000;
    enum Column { kColumnMac, kColumnAddress, kColumnDescription, kColumnCount };

    using Filter = std::function<bool(const CNetDevice&)>;

    // result receives the chosen unit on OK and is left alone otherwise.
    explicit CDlgGPIOBrowse(CNetDevice& result, QWidget* parent = nullptr);
    ~CDlgGPIOBrowse() override;

    Filter m_pfnFilter; // none: every answering unit is listed

    QTreeWidget* List() const { return m_list; }
    QPushButton* OkButton() const { return m_ok; }
    CWndTimer& QueryTimer() { return m_timer; }
    const std::map<uint32_t, CNetDevice>& Units() const { return m_units; }

    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void accept() override;

protected:
    void OnInitDialog() override;

private:
    void OnTimer();
    void OnDeviceReply();
    void OnSelectionChanged();
    QTreeWidgetItem* RowOf(uint32_t key) const;
    void SizeColumns();

    CNetDevice& m_result;
    CNetDevice m_selected; // invalid while no row is selected
    QTreeWidget* m_list;
    QPushButton* m_ok;
    CWndTimer m_timer;
    std::map<uint32_t, CNetDevice> m_units; // by unit key, also each row's data
    WidgetMessageTarget m_target;
    CNetDeviceSocket m_socket; // after m_target: closed before the target goes
};
