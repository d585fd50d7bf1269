#pragma once
// Shows the upload of the whole setup before an ONLINE save. It follows the
// link's progress counts (0x8403, which the frame routes here while it is
// the registered progress window) and ends with IDOK once the link reports
// the upload complete, IDCANCEL when the program leaves ONLINE mode.

#include <functional>

#include "ui/gui/Progress.h"
#include "ui/gui/ZunDialog.h"

class CMEROComm;
class QLabel;

class CDlgSaveAsOnlineProgress : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 234;
    static constexpr int kUploadingStaticId = 1571;

    // appMode answers the application mode word (0 ONLINE).
    CDlgSaveAsOnlineProgress(CMEROComm& link, std::function<int()> appMode, QWidget* parent = nullptr);

    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    const CProgress& Bar() const { return m_bar; }

protected:
    void OnInitDialog() override;

private:
    CMEROComm& m_link;
    std::function<int()> m_appMode;
    QLabel* m_placeholder = nullptr; // the static the bar replaces
    CProgress m_bar;
};
