#pragma once
// "SNMP Configuration": edits a copy of the intercom's SNMP agent settings
// (system texts, community strings, valid hosts and trap targets), shows
// every pending change, sends the copy on Apply and reads it back, and loads
// and saves it as ".qxs" files (".vnx" files are read too). In VIEW or
// SERVER state it only shows the settings, which may still be saved.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "devices/SNMPSettings.h"
#include "ui/gui/ZunDialog.h"

class CZunCheckBox;
class CZunEdit;
class CZunListCtrl;
class QPushButton;

class CDlgSNMPConfig : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 512;
    static constexpr int kIdLoad = 2211;
    static constexpr int kIdSave = 2212;
    static constexpr int kIdAddHost = 2980;
    static constexpr int kIdRemoveHost = 2981;
    static constexpr int kIdAddTrap = 2982;
    static constexpr int kIdRemoveTrap = 2983;
    static constexpr int kIdApply = 2994;
    static constexpr int kIdUseHosts = 1036;
    static constexpr int kIdHosts = 2979;
    static constexpr int kIdTraps = 2984;
    static constexpr int kIdFirstText = 3001; // 3001 to 3006
    static constexpr int kIdHost = 3020;
    static constexpr int kIdTrap = 3021;
    // Control requests that send (code 263) and read back (code 262) the settings.
    static constexpr int kWriteRequest = 36;
    static constexpr int kReadRequest = 35;
    static constexpr int kApplyWaitSeconds = 5;
    enum Text { Name, Location, Contact, ReadCommunity, WriteCommunity, TrapCommunity, kTextCount };
    enum List { Hosts = 0, Traps = 1 };

    using RequestWaiter = std::function<bool(int slot, int timeoutSeconds)>;
    // Where Load and Save ask for a file (tests answer themselves): save
    // false to open; the path, empty when cancelled; saveDirectory tells
    // that "&Save Directory" was used.
    using FileChooser = std::function<std::string(QWidget* parent, bool save, bool& saveDirectory)>;
    static void SetFileChooserForTest(FileChooser chooser);

    // settings: copied; appMode answers the application mode word (0 ONLINE).
    CDlgSNMPConfig(const CSNMPSettings& settings, std::function<int()> appMode, RequestWaiter waiter,
                   QWidget* parent = nullptr);

    const CSNMPSettings& Settings() const { return m_settings; }
    CZunEdit* TextEdit(Text text) const { return m_texts[size_t(text)]; }
    CZunEdit* AddressEdit(List list) const { return m_lists[list].edit; }
    CZunListCtrl* AddressList(List list) const { return m_lists[list].list; }
    QPushButton* AddButton(List list) const { return m_lists[list].add; }
    QPushButton* RemoveButton(List list) const { return m_lists[list].remove; }
    CZunCheckBox* UseHostsBox() const { return m_useHosts; }
    QPushButton* ApplyButton() const { return m_apply; }
    QPushButton* CloseButton() const { return m_close; }
    QPushButton* LoadButton() const { return m_load; }
    QPushButton* SaveButton() const { return m_save; }

    void OnApply();
    void OnLoad();
    void OnSave();
    // Enter does not close the dialog.
    void accept() override {}

protected:
    void OnInitDialog() override;

private:
    struct AddressBox {
        CZunEdit* edit = nullptr;
        CZunListCtrl* list = nullptr;
        QPushButton* add = nullptr;
        QPushButton* remove = nullptr;
        uint32_t entry = 0; // the typed address, 0 when the text is none
    };

    int AppMode() const;
    void RefreshTexts();
    void RefreshList(List list);
    void RefreshButtons();
    void RefreshAll();
    void OnTextEdited(Text text);
    void OnAddressTyped(List list);
    void OnRowSelected(List list);
    void OnAdd(List list);
    void OnRemove(List list);
    void OnUseHosts();
    std::string ChooseFile(bool save);
    // The list's addresses as the settings hold them.
    int Count(List list) const;
    uint32_t At(List list, int index) const;
    int Find(List list, uint32_t address) const;

    CSNMPSettings m_settings;
    std::function<int()> m_appMode;
    RequestWaiter m_waiter;
    std::array<CZunEdit*, kTextCount> m_texts{};
    std::array<AddressBox, 2> m_lists{};
    CZunCheckBox* m_useHosts = nullptr;
    QPushButton* m_load = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_close = nullptr;
    bool m_filling = false; // the dialog itself changes a list's selection
};
