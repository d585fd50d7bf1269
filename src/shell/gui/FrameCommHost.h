#pragma once
// What the communications dialog needs of the main frame: its link driver,
// its modes, the rights to change the connection and the auxiliary ports,
// and the return to FILE mode when the link cannot be opened again.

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
    void DropToFileMode() override;
    bool SearchIntercom(std::string& address, std::string& partner) override;

private:
    CMainFrame& m_frame;
};
