#pragma once
// "Download Device Firmware": loads one firmware file and sends the image
// to the chosen devices of one kind. PXB-16 units get it over the device
// protocol (on this thread, driven by answers and a tick), network audio
// cards and the devices behind their channels over TCP (a worker thread),
// every other device through the intercom link's bulk transfer, whose
// steps the frame forwards here while the dialog is its progress window.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "devices/CodeImage.h"
#include "devices/FirmwareTcpTransfer.h"
#include "devices/FirmwareUdpTransfer.h"
#include "platform/BitArray.h"
#include "platform/gui/WidgetMessageTarget.h"
#include "ui/gui/Progress.h"
#include "ui/gui/WndTimer.h"
#include "ui/gui/ZunDialog.h"

class CDEVICEComm;
class CMEROeditDoc;
class QLabel;
class QPushButton;
class QGroupBox;

// What the dialog needs of the frame.
class FirmwareDownloadHost {
public:
    virtual ~FirmwareDownloadHost() = default;
    virtual CMEROeditDoc* Document() = 0;
    // The intercom link; null when there is none.
    virtual CDEVICEComm* Link() = 0;
    // Where the frame forwards the link transfer's steps; null clears it.
    virtual void SetProgressWindow(QWidget* window) = 0;
};

// Where the network transfers go; tests point them at 127.0.0.1.
struct FirmwareEndpoints {
    NetDeviceEndpoints devices;
    uint16_t tcpPort = CFirmwareTcpTransfer::kPort;
    int tickMs = CFirmwareUdpTransfer::kTickMs;
};
FirmwareEndpoints& FirmwareDownloadEndpoints();

class CDlgDownLoad : public CZunDialog, private FirmwareUdpHost {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 164;
    static constexpr int kIdCancel = 2, kIdDownload = 1004, kIdTypeText = 1005, kIdTargets = 1006,
                         kIdFileName = 1007, kIdBarPlace = 1781, kIdStatus = 1782, kIdStatusGroup = 1784;
    static constexpr int kTargetMaster = 0, kTargetIOCard = 1, kTargetKeypanel = 2, kTargetPXB16 = 9;
    static constexpr int kMaxTargets = 1024;
    static constexpr int kTargetTextWidth = 25;

    CDlgDownLoad(FirmwareDownloadHost& host, QWidget* parent = nullptr);
    ~CDlgDownLoad() override;

    // What the opener sets before the dialog shows.
    void SetFile(const std::string& path, const std::string& fileName);
    void SetTargets(int targetType, int cardType, int subId, const std::vector<int>& targets);

    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void reject() override;

    QPushButton* CancelButton() const { return m_btnCancel; }
    QPushButton* DownloadButton() const { return m_btnDownload; }
    QLabel* StatusLabel() const { return m_txtStatus; }
    std::string TypeText() const;
    std::string TargetsText() const;
    const CProgress& Bar() const { return m_progress; }
    bool IsRunning() const { return m_bRunning; }
    CWndTimer& Timer() { return m_timer; }
    CFirmwareUdpTransfer& UdpTransfer() { return m_udp; }

protected:
    void OnInitDialog() override;

private:
    void OnBeginDownload();
    void OnCancel();
    void ResetButtons();
    void RefreshInfo();
    void BuildTargetText();
    void ShowStatus(const std::string& text);
    void SetCancelText(const char* text);
    void OnProgress(uintptr_t position, intptr_t total);
    void OnStatus(int target, uint32_t code);
    void OnLinkStep(uint32_t msg, uintptr_t wParam, intptr_t lParam);
    void StartLinkTransfer();
    void StartTcpTransfer();
    void StartUdpTransfer();
    // A transfer ended for good: Complete and the link's end.
    void FinishSuccess();
    void ReleaseProgressWindow();

    // FirmwareUdpHost
    void ShowStatus(int target, uint32_t code) override { OnStatus(target, code); }
    void ShowProgress(uint32_t position, uint32_t total) override { OnProgress(position, total); }
    void StartTicks() override;
    void StopTicks() override;
    void TransferEnded() override;

    FirmwareDownloadHost& m_host;
    WidgetMessageTarget m_self{this};

    QPushButton* m_btnCancel;
    QGroupBox* m_grpStatus;
    QLabel* m_txtStatus;
    QLabel* m_txtBarPlace;
    QPushButton* m_btnDownload;
    QLabel* m_txtType;
    QLabel* m_txtFileName;
    QLabel* m_txtTargets;
    std::string m_strTypeText;
    std::string m_strFileName;
    std::string m_strTargets;

    bool m_bFileChosen = false;
    bool m_bTargetsListed = false;
    bool m_bCancelShown = true;
    bool m_bRunning = false;
    bool m_bLoading = false;
    std::string m_strPath;
    std::atomic<int32_t> m_bAbort{0};
    bool m_bFailed = false;
    bool m_bIntercomMayReset = true;
    bool m_bListTargets = false;
    int m_nTargetType = -1;
    int m_nCardType = 0;
    int m_nSubId = 0;
    std::vector<int> m_anTargets;
    int m_nSessionTotal = 0;
    int m_nSessionSent = 0;
    // A link transfer was begun and has not reported its end: the link holds
    // the image and the target set, so the dialog may not close.
    bool m_linkSession = false;
    // The link reported a failure; the release that may follow ends the
    // session without a text of its own.
    bool m_linkFailed = false;
    bool m_progressWindowSet = false;

    CCodeImage m_image;
    CBitArray m_targets;
    CProgress m_progress;
    CFirmwareTcpTransfer m_tcp;
    CWndTimer m_timer;
    CFirmwareUdpTransfer m_udp;
};
