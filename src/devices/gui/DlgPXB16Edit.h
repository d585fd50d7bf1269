#pragma once
// "Edit PXB-16": whether the intercom reaches a PXB-16 unit over Ethernet
// and the unit's address, one unit at a time; Next and Prev walk the PXB-16
// view's rows. The address may be typed or chosen among the units on the
// network that belong to no other intercom.

#include <string>

#include "devices/gui/PXB16Host.h"
#include "ui/gui/EditDialog.h"

class CNumEdit;
class CZunCheckBox;
class QPushButton;

class CDlgPXB16Edit : public CEditDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 517;
    static constexpr int kIdEthernet = 1036;
    static constexpr int kIdAddress = 3001;
    static constexpr int kIdBrowse = 2211;

    CDlgPXB16Edit(CMEROeditDoc& doc, CListView* owner, PXB16FrameServices services, QWidget* parent = nullptr);

    CZunCheckBox* EthernetBox() const { return m_ethernet; }
    CNumEdit* AddressEdit() const { return m_address; }
    QPushButton* BrowseButton() const { return m_browse; }
    const std::string& AcceptedAddress() const { return m_acceptedAddress; }

    void LoadItem() override;
    // Stores the dialog's values into the unit as the user's edits.
    int ApplyChanges() override;
    void GetInvalidAddressText(std::string& text) const;

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool saving) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnAddressKillFocus();
    void OnBrowse();

    PXB16FrameServices m_services;
    CZunCheckBox* m_ethernet;
    CNumEdit* m_address;
    QPushButton* m_browse;
    QLabel* m_number;
    std::string m_acceptedAddress;
    bool m_addressRefused = false; // the last focus change refused the typed address
};
