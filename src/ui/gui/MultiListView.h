#pragma once
// The base of the card status and software version views: one list of
// cards, slots or ports of the connected intercom, a page (the main ID and
// up to three sub-IDs) that the link driver polls, and the firmware
// download for the selected cards with the checks of ui/FirmwareGate.

#include <functional>
#include <string>
#include <vector>

#include "ui/gui/ListView.h"

class QPushButton;

class CMultiListView : public CListView {
    Q_OBJECT
public:
    // Page buttons and the view's option check box.
    static constexpr int kIdMainId = 1578;
    static constexpr int kIdSubId2 = 1579;
    static constexpr int kIdSubId3 = 1580;
    static constexpr int kIdSubId4 = 1581;
    static constexpr int kIdOption = 1958;
    // The frame's download commands, kept enabled while this view is active.
    static constexpr int kCmdDownload1 = 20064;
    static constexpr int kCmdDownload2 = 20067;
    static constexpr int kCmdDownload3 = 20068;
    // The view kind that polls in two passes (ports).
    static constexpr int kTwoPassViewKind = 2;
    // Keys handed to one download at most.
    static constexpr int kMaxDownloadTargets = 1024;

    // viewKind: 0 master controller, 1 slot, 2 port, 3, 5, 8, 9, 10, 12 further card kinds.
    CMultiListView(uint32_t viewId, CMEROeditDoc& doc, int viewKind, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    int RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state) override;
    void FocusMainControl() override;
    CZunListCtrl* GetListCtrl(int index) override;
    void LoadItems() override;
    void PrintPageHeader(QPainter& painter, int page) override;
    void ActivateList1678() override;
    void ActivateList1679() override;
    void ActivateList1680() override;
    void ActivateList1681() override;
    // These views edit nothing.
    void ClearItemChanged(int item) override;
    void OpenItemEditor(int item) override;
    int GetCancelChangesStringId(int which) override;
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    bool ClaimsCommand(int commandId) const override;
    bool OnCommand(int commandId) override;
    CommandState UpdateCommand(int commandId) override;

    // Shows page (0 the main ID, 1 to 3 the sub-IDs) of the list.
    virtual void ShowPage(int listIndex, int page);

    int ViewKind() const { return m_viewKind; }
    int ShownPage() const { return m_shownPage; }
    int RequestPage() const { return m_requestPage; }
    bool IsTwoPass() const { return m_twoPass; }
    bool IsFirstPassDone() const { return m_firstPassDone; }
    int KindNameStringId() const { return m_kindNameId; }
    QPushButton* PageButton(int page) const;

    // The firmware file picker: what it is asked and what it answers.
    struct FirmwarePickRequest {
        std::string title;
        std::string filter;           // the program's "name|patterns|...||" form
        std::string defaultExtension;
        std::string startDirectory;
        bool offerSaveDirectory = false; // the "&Save Directory" box
    };
    struct FirmwarePick {
        bool ok = false;
        std::string path;
        std::string directory;      // the folder the picker was in
        bool saveDirectory = false; // the "&Save Directory" box ticked
    };
    using FirmwarePicker = std::function<FirmwarePick(const FirmwarePickRequest&, QWidget* parent)>;
    // A download the picker's file starts.
    struct FirmwareDownloadJob {
        std::string path;
        std::string fileTitle;
        int viewKind = 0;
        int cardCode = 0;
        int subIdIndex = 0;
        std::vector<int> keys; // the selected rows' keys
        bool targetListMode = true;
    };
    using FirmwareDownloader = std::function<void(const FirmwareDownloadJob&, QWidget* parent)>;
    // nullptr restores the file dialog; the download dialog registers the downloader.
    static void SetFirmwarePicker(FirmwarePicker picker);
    static FirmwareDownloader SetFirmwareDownloader(FirmwareDownloader downloader);
    // The firmware file picker with filter, then the registered downloader
    // with job (its path and file title filled in, at most
    // kMaxDownloadTargets keys); false when the operator chose no file.
    static bool PickAndDownloadFirmware(const std::string& filter, FirmwareDownloadJob job, QWidget* parent);

protected:
    // The firmware download of message 0x8407; variant is its lParam.
    virtual void StartFirmwareDownload(long variant);

    int m_viewKind;
    bool m_firstPassDone = false;
    bool m_twoPass = false;
    int m_shownPage = 0;
    int m_requestPage = 0;
    int m_kindNameId = 0;

private:
    QWidget* OptionControl() const;
    std::vector<int> SelectedKeys(int max);

    QPushButton* m_pageButtons[4] = {};
};
