#pragma once
// The communications dialog: how the program reaches the intercom (serial
// port and speed, USB, or the network addresses of the controller and its
// partner), and in its advanced part the intercom's two auxiliary serial
// ports. OK stores the settings in the intercom profile and reopens the
// link; a link that cannot be opened leaves the program in FILE mode.

#include <array>
#include <string>

#include "comm/CommSettingsRules.h"
#include "comm/SerialPorts.h"
#include "ui/gui/ZunDialog.h"

class CMEROComm;
class MessageTarget;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// What the dialog needs of the frame window that runs it.
class CommDialogHost {
public:
    virtual ~CommDialogHost() = default;
    virtual CMEROComm& Link() = 0;
    // Where the reopened link posts its messages.
    virtual MessageTarget* LinkOwner() = 0;
    virtual bool IsOnline() const = 0;
    virtual bool IsFileMode() const = 0;
    virtual bool IsServerState() const = 0;
    virtual bool IsViewState() const = 0;
    // Capability 24: the intercom runs several sessions (auxiliary ports).
    virtual bool HasSeveralSessions() const = 0;
    virtual bool MayChangeConnection() const { return true; }
    virtual bool MayChangeAuxPorts() const { return true; }
    // The serial devices of this machine the port list offers.
    virtual std::vector<SerialPortInfo> SerialPorts() const { return ListSerialPorts(); }
    // Whether the USB link library can be used on this machine.
    virtual bool IsUsbAvailable() const = 0;
    // The intercom search; true with the chosen intercom's addresses.
    virtual bool SearchIntercom(std::string& /*address*/, std::string& /*partner*/) { return false; }
    // The reopen failed: outside FILE mode clear the navigation history and
    // the undo stacks, switch to FILE (with its mode and status texts) and
    // recreate the document's data objects; in FILE mode the setup being
    // edited is kept whole. The dialog resets the link driver's request
    // managers itself.
    virtual void DropToFileMode() = 0;
    // The frame's auxiliary port state (J9 first).
    virtual std::array<AuxPortSetting, 2> AuxPorts() const = 0;
    // Whether the settings OK sends become current (and stored) at once.
    virtual bool SendAuxPortSettings() const = 0;
    // Makes the pending values current and stores them in the profile.
    virtual void ApplyAuxPorts(const std::array<AuxPortSetting, 2>& pending) = 0;
};

class CDlgCommunications : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 282;
    // Control ids.
    static constexpr int kIdSerial = 1373, kIdUsb = 1377, kIdNetwork = 1374;
    static constexpr int kIdPort = 1375, kIdBaud = 1376, kIdAddress = 2935, kIdSearch = 979;
    static constexpr int kIdMainLabel = 2962, kIdPartnerLabel = 2963, kIdPartner = 2955, kIdLastPartner = 2956;
    static constexpr int kIdAdvanced = 1946, kIdJ9Baud = 1948, kIdJ10Baud = 1947;
    static constexpr int kIdJ9Qorvix = 1949, kIdJ10Qorvix = 999, kIdJ9CommandLine = 995, kIdJ10CommandLine = 1607;
    static constexpr int kIdPrimaryHeading = 1952, kIdSecondaryHeading = 1951;

    explicit CDlgCommunications(CommDialogHost& host, QWidget* parent = nullptr);

    // The advanced part's flag lives for the run.
    static bool IsAdvancedShown();
    static void SetAdvancedShown(bool shown);

    const CommDialogSettings& Settings() const { return m_settings; }
    QRadioButton* Radio(int mode) const;
    QComboBox* PortCombo() const { return m_port; }
    QComboBox* BaudCombo() const { return m_baud; }
    QLineEdit* AddressEdit() const { return m_address; }
    QLabel* PartnerLabel() const { return m_partner; }
    QLabel* LastPartnerLabel() const { return m_lastPartner; }
    QPushButton* AdvancedButton() const { return m_advancedButton; }
    QWidget* AdvancedPart() const { return m_advanced; }
    QPushButton* OkButton() const { return m_ok; }
    // J9 is port 0, J10 port 1.
    QComboBox* AuxBaudCombo(int port) const { return m_auxBaud[size_t(port)]; }
    QCheckBox* AuxQorvixBox(int port) const { return m_auxQorvix[size_t(port)]; }
    QCheckBox* AuxCommandLineBox(int port) const { return m_auxCommandLine[size_t(port)]; }

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    void ChooseMode(int mode);
    void ShowPartner();
    void OnPortChosen(int index);
    void OnBaudChosen(int index);
    void OnAddressEdited();
    void OnSearch();
    void OnAdvanced();
    void ShowAdvanced(bool shown);
    void OnAuxBaudChosen(int port, int index);
    void FillPorts();
    void FillBauds();

    CommDialogHost& m_host;
    CommDialogSettings m_settings;
    std::array<AuxPortSetting, 2> m_aux{};

    std::array<QRadioButton*, 3> m_radios{};
    QComboBox* m_port;
    QComboBox* m_baud;
    QLineEdit* m_address;
    QPushButton* m_search;
    QLabel* m_mainLabel;
    QLabel* m_partnerLabel;
    QLabel* m_partner;
    QLabel* m_lastPartner;
    QPushButton* m_advancedButton;
    QWidget* m_advanced;
    QLabel* m_primaryHeading;
    QLabel* m_secondaryHeading;
    std::array<QComboBox*, 2> m_auxBaud{};
    std::array<QCheckBox*, 2> m_auxQorvix{};
    std::array<QCheckBox*, 2> m_auxCommandLine{};
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_filling = false; // controls are being filled: their changes are not the user's
    std::vector<CommComboEntry> m_portEntries; // what the port list offers
};
