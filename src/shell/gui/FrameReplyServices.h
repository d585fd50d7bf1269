#pragma once
// What the reply handlers use of the main frame: the application mode, the
// frame window, the refresh routing, the lamps, the rebuild steps after a
// new description, the hello's bookkeeping and the frame's logging and
// port settings. Each call goes to the frame's own operation.

#include <cstdint>
#include <span>
#include <string>

#include "comm/ReplyDispatcher.h"
#include "icom/KeyAssn.h"

class CMainFrame;

class CFrameReplyServices : public ReplyFrameServices {
public:
    explicit CFrameReplyServices(CMainFrame& frame) : m_frame(frame) {}

    int GetAppMode() const override;
    MessageTarget* MainWindow() override;
    void OnRequestStatus(uintptr_t wParam, intptr_t lParam) override;

    bool IsLampTimerRunning() const override;
    void LightRefusedLamp() override;
    void StartLampTimer(int periodMs) override;

    void RestartPolling() override;
    void RebuildMenu() override;
    void ClearUndo() override;
    void ClearHistory() override;
    void ClearRefreshStates() override;
    void UpdateIntercomTypeIndicator() override;
    void ReportError(int kind, const std::string& text) override;

    void SetRefusal(bool refused, int code) override;
    bool IsDescriptionSynchronised() const override;
    void SetDescriptionSynchronised(bool on) override;
    void SetDescriptionChanged(bool on) override;
    std::string ProfileName() const override;
    const std::string* SetReportedName(const std::string& name) override;

    bool GetLogAcknowledge() const override { return m_logAcknowledge; }
    void SetLogAcknowledge(bool on) override { m_logAcknowledge = on; }
    int GetLogState() const override;
    bool LogDestinationTest() const override;
    bool LogPermissionTest() const override;
    int LogModePreference() const override;
    bool ServerModeSupport() const override;
    bool SaveAdvancedCommLocally() const override;
    void SendSavedAuxPortSettings() override;

    void ClearScreenSaverRequest() override;
    void ClearPasswordRequest() override;
    void ClearCardTypesRequest() override;
    void OnSearchPortRefreshed(int port) override;
    void SetSearchMarkedPorts(std::span<const uint8_t> bits, int numPorts) override;
    void RearmFirstRequestFlags() override;
    void UpdateRefreshState() override;

    void SetLogState(int state) override;
    void SetStatusPaneText(int pane, const std::string& text) override;
    void SetLogDestination(uint8_t target, uint32_t address) override;
    void SetAuxPortCodes(int port, int baud, int protocol) override;
    void SaveAuxPortSettings() override;
    void RefreshCurrentView() override;
    void SaveAuthenticationKey() override;
    // The debug terminal's one edit (null until a terminal view first opened).
    MessageTarget* DebugTerminal() override;
    void MoveTerminalCaretToEnd() override;

private:
    CMainFrame& m_frame;
    bool m_logAcknowledge = false; // the next hello acknowledges the last log line
};
