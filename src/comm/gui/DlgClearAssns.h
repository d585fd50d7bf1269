#pragma once
// Clears the key assignments of one port, or of all ports, in the intercom.

#include "comm/gui/DlgModifyAssns.h"

class CDlgClearAssns : public CDlgModifyAssns {
    Q_OBJECT
public:
    // port: 0-based, -1 for all ports; inaccessibleOnly: only the
    // assignments whose status is not OK.
    CDlgClearAssns(ModifyAssnsHost& host, int port, bool inaccessibleOnly, QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;

private:
    void OnProceed();

    int m_port;
    bool m_inaccessibleOnly;
};
