#pragma once
// Clears, in the intercom, the key assignments that name one trunked
// intercom, or every intercom.

#include "comm/gui/DlgModifyAssns.h"

class CDlgClearAssns : public CDlgModifyAssns {
    Q_OBJECT
public:
    // intercom: 0-based index of the trunked intercom, -1 for all;
    // inaccessibleOnly: only the assignments whose status is not OK.
    CDlgClearAssns(ModifyAssnsHost& host, int intercom, bool inaccessibleOnly, QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;

private:
    void OnProceed();

    int m_target;
    bool m_inaccessibleOnly;
};
