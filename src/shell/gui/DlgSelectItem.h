#pragma once
// The list of intercom profiles or users to choose from at start-up and on
// Change Intercom / Change User. It marks the default entry (the
// "DefaultIntercom" / "DefaultUser" value) with an icon, lets the operator
// make the selected entry the default or clear it, and confirms itself at
// once when asked to and the current name is listed.

#include <functional>
#include <string>
#include <vector>

#include "shell/ProfileChoice.h"
#include "ui/gui/ZunDialog.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CDlgSelectItem : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 503;
    // The help topic of the intercom list; the user list keeps the template's.
    static constexpr uint16_t kIntercomHelpId = 292;
    static constexpr int kIdList = 2987;
    static constexpr int kIdAdd = 2211;
    static constexpr int kIdDelete = 2212;
    static constexpr int kIdDefault = 2980;
    static constexpr int kIconDefault = 155;
    static constexpr int kMarkColumnWidth = 20;
    enum Mode { Intercoms = 0, Users = 1 };
    struct Options {
        Mode mode = Intercoms;
        std::string section;          // profile section holding the default value
        std::vector<std::string> names;
        bool namesFromFile = false;   // users listed from a restrictions file
        bool allowAdd = true, allowDelete = true, allowChangeDefault = true;
        std::string current;
        bool confirmAtOnce = false;
        // The intercom profile whose users are listed; empty: the current one.
        std::string intercom;
    };

    // The add dialogs; tests replace them. An intercom: name, main and
    // partner address. A user (given the intercom and the selected name):
    // name, source intercom and source user.
    using AddIntercomRunner = std::function<bool(QWidget* parent, std::string& name, std::string& mainAddress,
                                                 std::string& partnerAddress)>;
    using AddUserRunner = std::function<bool(QWidget* parent, const std::string& intercom, const std::string& selected,
                                             std::string& name, std::string& sourceIntercom,
                                             std::string& sourceUser)>;
    static void SetAddRunnersForTest(AddIntercomRunner intercom, AddUserRunner user);

    CDlgSelectItem(const Options& options, QWidget* parent = nullptr);

    // Runs the dialog; true with the chosen name (possibly empty) on OK.
    bool Choose(std::string& chosen);
    const std::string& ChosenName() const { return m_chosen; }
    // Column 0 holds the default mark, column 1 the name.
    QTreeWidget* List() const { return m_list; }
    QPushButton* SetDefaultButton() const { return m_setDefault; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* DeleteButton() const { return m_delete; }
    QPushButton* OkButton() const { return m_ok; }
    // Selects only the row of name (any letter case); none when absent.
    void SelectName(const std::string& name);
    // The name of row (0-based).
    std::string NameAt(int row) const;
    // Whether row shows the default mark.
    bool ShowsDefaultMark(int row) const;
    const std::vector<std::string>& Names() const { return m_options.names; }
    // Whether the dialog closed itself in its initialisation.
    bool ConfirmedAtOnce() const { return m_confirmedAtOnce; }

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    // A name to add: no forbidden character and not listed yet, or the box
    // that says why not.
    bool IsAcceptableNewName(const std::string& name) const;
    void SetDefault();
    void OnAdd();
    void OnDelete();
    void FillList(const std::string& select);
    void UpdateButtons();
    // The one selected row's name; empty unless exactly one row is selected.
    std::string SingleSelectedName() const;
    std::string DefaultName() const;
    // After a settings change that could not be written: the failure box,
    // and the list keeps only the names whose keys the settings hold.
    void ReportWriteFailure(const std::string& name);
    // The settings key that holds the listed entries.
    std::string ListKey() const;
    std::string Title() const;

    Options m_options;
    QTreeWidget* m_list;
    QPushButton* m_setDefault;
    QPushButton* m_add;
    QPushButton* m_delete;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    std::string m_chosen;
    bool m_confirmedAtOnce = false;
};

// The selection of intercom profiles or users with the maintenance
// preferences' Add, Delete and Default rights. With confirmGiven a given
// name that is listed is taken without asking.
SelectItemDialog ProfileSelectionDialog(CDlgSelectItem::Mode mode, std::string section, bool fromFile,
                                        bool confirmGiven, QWidget* parent = nullptr);
