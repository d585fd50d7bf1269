#pragma once
// What the key assignment clear and replace windows need of the main frame:
// its link and mode, the progress window registration, the replace
// criteria of the frame's search control and the document's own replace.

#include "comm/gui/DlgModifyAssns.h"

class CMainFrame;
class CKeyAssnSearchCtrl;

class CFrameModifyAssnsHost : public ModifyAssnsHost {
public:
    // The frame must have a link driver (Comm() not null) while a transfer runs.
    CFrameModifyAssnsHost(CMainFrame& frame, CKeyAssnSearchCtrl& search) : m_frame(frame), m_search(search) {}

    CMEROComm& Link() override;
    bool IsOnline() const override;
    void SetOpenProgressDialog(PrivateMessageReceiver* dialog) override;
    WriteContext TransferContext() override;
    std::string IntercomName(int intercom) const override;
    std::string SearchText() const override;
    std::string ReplacementText() const override;
    int PortCount() const override;
    void ReplaceInDocument(uint32_t& panels, uint32_t& assignments) override;
    void RefreshViews() override;

private:
    CMainFrame& m_frame;
    CKeyAssnSearchCtrl& m_search;
};
