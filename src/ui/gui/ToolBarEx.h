#pragma once
// The main frame's customizable tool bar: flat buttons, three text-label
// options and small or large icons recoloured to the system colours,
// drop-down buttons whose menus come from the frame, a customize dialog
// (add, remove, move and reset buttons; text and icon options), a context
// menu listing the frame's tool bars, and its whole layout kept in the
// user's settings ("ToolBarEx<n>" under "...\Toolbars"; ui/ToolBarState.h).
//
// Commands of buttons, drop-down menus and the context menu reach the main
// window as CtlMsg::Command messages.

#include <functional>
#include <vector>

#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QToolBar>

#include "ui/ToolBarState.h"

class QComboBox;
class QListWidget;
class QMenu;
class QPushButton;
class CToolBarEx;

class CCustomizeDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTextOptionsId = 1000;
    static constexpr int kIconOptionsId = 1001;

    explicit CCustomizeDialog(CToolBarEx& bar, QWidget* parent = nullptr);
    ~CCustomizeDialog() override;

    // The dialog open now, if any (one at a time in the process).
    static CCustomizeDialog* Active();

    QListWidget* AvailableList() const { return m_available; }
    QListWidget* CurrentList() const { return m_current; }
    QComboBox* TextOptions() const { return m_textCombo; }
    QComboBox* IconOptions() const { return m_iconCombo; }
    // The dialog's own actions, as its buttons run them.
    void AddSelected();
    void RemoveSelected();
    void MoveSelected(int delta);
    void ResetBar();
    // Shows the bar's options and buttons afresh.
    void Refill();

private:
    void ApplyToBar();

    CToolBarEx& m_bar;
    QListWidget* m_available;
    QListWidget* m_current;
    QPushButton* m_add;
    QPushButton* m_remove;
    QPushButton* m_up;
    QPushButton* m_down;
    QComboBox* m_textCombo;
    QComboBox* m_iconCombo;
    bool m_filling = false;
};

class CToolBarEx : public QToolBar {
    Q_OBJECT
public:
    // Button styles kept with each button description.
    static constexpr uint8_t kStyleButton = 0x00;
    static constexpr uint8_t kStyleSeparator = 0x01;
    static constexpr uint8_t kStyleDropDown = 0x08;
    static constexpr uint8_t kStyleWholeDropDown = 0x80;
    static constexpr uint8_t kStateHidden = 0x08;

    struct CToolBarButtonInfo {
        int bitmapIndex = -1;  // image in the bar's strip; -1 for a separator
        int commandId = 0;     // 0 for a plain separator
        uint8_t state = 0;
        uint8_t style = kStyleButton;
        QString text;          // the command's short name
        bool shownByDefault = true;
        bool IsSeparator() const { return style & kStyleSeparator; }
    };
    // A button as the frame loads the bar: its command (0 for a separator)
    // and the command's prompt string (the text after its last line break
    // is the short name).
    struct ButtonDef {
        int commandId = 0;
        QString prompt;
    };

    explicit CToolBarEx(int defaultTextOption = -1, int defaultIconOption = ToolBarIcons::Small,
                        QWidget* parent = nullptr);
    ~CToolBarEx() override;

    // Changes to the buttons while a batch is open make the bar's button
    // widgets once, when the last batch closes: loading a bar's whole set,
    // then keeping its own part and its stored buttons, would otherwise make
    // and drop a widget per button at each step.
    class ButtonBatch {
    public:
        explicit ButtonBatch(CToolBarEx& bar);
        ~ButtonBatch();
        ButtonBatch(const ButtonBatch&) = delete;
        ButtonBatch& operator=(const ButtonBatch&) = delete;

    private:
        CToolBarEx& m_bar;
    };

    // A bar the user may never show is made without its buttons: build, run
    // once (in one button batch) when the bar is first shown or EnsureBuilt
    // is called, loads them.
    // Until then the bar saves nothing, so what is stored for it stays.
    void SetDeferredBuild(std::function<void(CToolBarEx&)> build);
    void EnsureBuilt();
    bool IsBuilt() const { return !m_build; }

    // The bar's buttons and its bitmap: one image per button with a command,
    // side by side, in button order.
    void LoadToolBar(const QImage& strip, const std::vector<ButtonDef>& buttons);
    // Records every button now on the bar as the customizable set and
    // applies the flat, text and icon options.
    void InitButtonInfo();
    // Marks the buttons now on the bar as the default set that Reset brings back.
    void UpdateDefaultButtons();
    void AddDropDownButton(int commandId, int menuId, bool separateArrow);
    void RemoveButton(int commandId);
    void RestoreState();
    // Keeps the buttons and options in the settings; a bar not yet built
    // keeps what is stored.
    void SaveState() const;
    // Removes every button and shows these (command ids, 0 a separator);
    // ids the bar does not know are skipped.
    void SetCurrentButtons(const std::vector<int>& commands);
    std::vector<int> CurrentButtons() const;
    // Back to the default buttons and options.
    void Reset();
    // Runs the customize dialog (building the bar first), then saves the bar.
    void Customize();

    void SetFlat(int option);
    void SetTextOptions(int option, bool recalculate = true);
    void SetIconOptions(int option);
    virtual bool HasButtonText(int commandId) const;

    int FlatOption() const { return m_flat; }
    int TextOption() const { return m_textOption; }
    int IconOption() const { return m_iconOption; }
    int DefaultTextOption() const { return m_defaultText; }
    int DefaultIconOption() const { return m_defaultIcon; }
    const std::vector<CToolBarButtonInfo>& ButtonInfos() const { return m_infos; }
    QAction* ActionOf(int commandId) const;

    // The bar's id (the command that shows and hides it) and its customize
    // command; 0 when it has none.
    int BarId() const;
    int CustomizeCommand() const;
    int CreationNumber() const { return m_number; }
    std::string RegistryKey() const;
    std::string ValueName() const;

    // The context menu of the bar (the frame's tool bars and "&Customize...").
    QMenu* BuildContextMenu(QWidget* parent);
    void OnContextCommand(int commandId);

    // Whether the application allows a command (the tool bar entries and the
    // customize commands ask it); the user's rights until the shell installs one.
    static std::function<bool(int)> SetCommandEnabledQuery(std::function<bool(int)> query);
    static bool IsCommandEnabled(int commandId);
    // Fills the drop-down menu of a menu resource, already trimmed by the
    // intercom's capabilities and the user's rights (the frame installs it).
    static std::function<void(int, QMenu&)> SetDropDownMenuSource(std::function<void(int menuId, QMenu& menu)> source);
    // The picture of a command's button (the frame installs the desktop
    // theme's icons and the program's drawings); a null icon, or no source,
    // keeps the button's image from the bar's strip.
    static std::function<QIcon(int)> SetIconSource(std::function<QIcon(int commandId)> source);

    void setVisible(bool visible) override;

protected:
    // What's This? on a button shows the line of its command.
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct DropDown {
        int commandId;
        int menuId;
        bool separateArrow;
    };
    void ApplyButtons();
    void ApplyTextOption();
    void RebuildIcons();
    void ConfigureDropDowns();
    const CToolBarButtonInfo* InfoOf(int commandId) const;
    // The command of the button at a point of the bar; 0 for none.
    int CommandAt(const QPoint& at) const;
    QList<CToolBarEx*> FrameBars() const;

    int m_flat = 1;
    int m_defaultText;
    int m_defaultIcon;
    int m_textOption = -1;
    int m_iconOption = -1;
    int m_number;
    QImage m_sourceStrip;
    std::vector<ButtonDef> m_loaded;
    std::vector<CToolBarButtonInfo> m_infos;
    std::vector<QAction*> m_actions; // one per info
    std::vector<int> m_current;      // info indexes on the bar, in order
    std::vector<DropDown> m_dropDowns; // newest first
    std::function<void(CToolBarEx&)> m_build; // until the bar is built
    int m_batches = 0;                        // open button batches
    bool m_applyPending = false;              // buttons changed in a batch
};
