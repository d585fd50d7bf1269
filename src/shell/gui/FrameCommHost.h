#pragma once
// What the communications dialog needs of the main frame: its link driver,
// its modes, the rights to change the connection and the auxiliary ports,
// the auxiliary ports it keeps, whether the USB link can be used, and the
// return to FILE mode when the link cannot be opened again.

#include "comm/gui/DlgCommunications.h"

class CMainFrame;

class CFrameCommHost : public CommDialogHost {
public:
    // The frame must have a link driver (Comm() not null).
    explicit CFrameCommHost(CMainFrame& frame) : m_frame(frame) {}

    CMEROComm& Link() override;
    MessageTarget* LinkOwner() override;
    bool IsOnline() const override;
    bool IsFileMode() const override;
    bool IsServerState() const override;
    bool IsViewState() const override;
    bool HasSeveralSessions() const override;
    bool MayChangeConnection() const override;
    bool MayChangeAuxPorts() const override;
    bool IsUsbAvailable() const override;
    void DropToFileMode() override;
    bool SearchIntercom(std::string& address, std::string& partner) override;
    std::array<AuxPortSetting, 2> AuxPorts() const override;
    bool SendAuxPortSettings() const override;
    void ApplyAuxPorts(const std::array<AuxPortSetting, 2>& pending) override;

private:
    CMainFrame& m_frame;
};
