/*
 * A tool bar whose buttons, captions and icon size the user can change, and the dialog that
 * changes them. m_infos and m_actions run in parallel, one entry for each loaded button, while
 * m_current holds indexes into them in display order; ApplyButtons rebuilds the Qt bar from it.
 * LoadToolBar comes first, then InitButtonInfo, which sets the defaults, then RestoreState, which
 * lays the stored layout over them. Button clicks and drop-down choices are posted as commands to
 * the bar's window. Process-wide hooks supply command enabling, drop-down menus and icons.
 */
#include "ui/gui/ToolBarEx.h"

#include <algorithm>
#include <utility>

#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/Registry.h"
#include "icom/Rights.h"
#include "platform/Profile.h"
#include "ui/ControlMessages.h"
#include "ui/Help.h"
#include "ui/UiStrings.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ZunDialog.h"

namespace {

// Texts of the customize dialog's option lists.
constexpr int kStrTextOptions = 5348;
constexpr int kStrShowTextLabels = 5349;
constexpr int kStrSelectiveText = 5350;
constexpr int kStrNoTextLabels = 5351;
constexpr int kStrIconOptions = 5352;
constexpr int kStrLargeIcons = 5353;
constexpr int kStrSmallIcons = 5354;

// The customize dialog's own texts and the context menu's entry.
constexpr const char* kCustomizeTitle = "Customize Toolbar";
constexpr const char* kAvailableTitle = "A&vailable toolbar buttons:";
constexpr const char* kCurrentTitle = "&Toolbar buttons:";
constexpr const char* kSeparatorText = "Separator";
constexpr const char* kCustomizeMenuText = "&Customize...";

// Every bar of the process, in the order they were made.
QList<QPointer<CToolBarEx>>& AllBars()
{
    static QList<QPointer<CToolBarEx>> bars;
    return bars;
}
// Counts up and is not reduced when a bar goes. A bar's number goes into the name of its stored
// value, so the bars must be made in the same order in each run to find their own layouts again.
int g_barCount = 0;

std::function<bool(int)>& EnabledQuery()
{
    static std::function<bool(int)> query;
    return query;
}

std::function<void(int, QMenu&)>& MenuSource()
{
    static std::function<void(int, QMenu&)> source;
    return source;
}

// Set by the dialog's constructor and cleared by its destructor; null while no dialog exists.
CCustomizeDialog* g_activeCustomize = nullptr;

QString Str(int id, const char* fallback) { return QString::fromStdString(StringText(id, fallback)); }

// The short name of a command: its prompt after the last line break.
QString ShortName(const QString& prompt)
{
    // A prompt of "Opens a file", a line break and "Open" gives "Open". Without a break the whole
    // prompt is used, and a prompt that ends in a break gives an empty name.
    const qsizetype cut = prompt.lastIndexOf(QLatin1Char('\n'));
    return cut < 0 ? prompt : prompt.mid(cut + 1);
}

} // namespace

// ---------------------------------------------------------------- tool bar

CToolBarEx::CToolBarEx(int defaultTextOption, int defaultIconOption, QWidget* parent)
    : QToolBar(parent), m_defaultText(defaultTextOption), m_defaultIcon(defaultIconOption), m_number(++g_barCount)
{
    AllBars().append(this);
}

CToolBarEx::~CToolBarEx()
{
    AllBars().removeAll(QPointer<CToolBarEx>(this));
    // Sweeps out entries whose bar is already destroyed and whose pointer has turned null.
    AllBars().removeAll(QPointer<CToolBarEx>());
}

// Like the setters for the menu and icon sources, this hands back the previous function, so that a
// caller can put it back. An empty function takes the hook out.
std::function<bool(int)> CToolBarEx::SetCommandEnabledQuery(std::function<bool(int)> query)
{
    return std::exchange(EnabledQuery(), std::move(query));
}

bool CToolBarEx::IsCommandEnabled(int commandId)
{
    // Until the application decides, the user's rights do.
    return EnabledQuery() ? EnabledQuery()(commandId) : !CurrentRights().IsCommandRestricted(commandId);
}

std::function<void(int, QMenu&)> CToolBarEx::SetDropDownMenuSource(std::function<void(int, QMenu&)> source)
{
    return std::exchange(MenuSource(), std::move(source));
}

namespace {
std::function<QIcon(int)>& IconSource()
{
    static std::function<QIcon(int)> source;
    return source;
}
} // namespace

std::function<QIcon(int)> CToolBarEx::SetIconSource(std::function<QIcon(int)> source)
{
    return std::exchange(IconSource(), std::move(source));
}

int CToolBarEx::BarId() const { return ControlIdOf(this); }

// BuildContextMenu uses this id only to ask whether customizing is enabled; the menu entry itself
// carries CustomizeToolBar. A bar with another id gets 0, which greys the entry.
int CToolBarEx::CustomizeCommand() const
{
    switch (BarId()) {
    case 32949: return 33020;
    case 32950: return 33021;
    case 32941: return 33023;
    case 32942: return 33024;
    default: return 0;
    }
}

void CToolBarEx::SetDeferredBuild(std::function<void(CToolBarEx&)> build) { m_build = std::move(build); }

// While at least one batch lives, ApplyButtons only notes that it was called. Batches may nest:
// the count tells when the last one ends, and that one makes a single call for all that were held
// back.
CToolBarEx::ButtonBatch::ButtonBatch(CToolBarEx& bar) : m_bar(bar) { ++m_bar.m_batches; }

CToolBarEx::ButtonBatch::~ButtonBatch()
{
    if (--m_bar.m_batches == 0 && m_bar.m_applyPending)
        m_bar.ApplyButtons();
}

void CToolBarEx::EnsureBuilt()
{
    if (!m_build)
        return;
    // Cleared before it runs: the build shows and asks the bar itself.
    const std::function<void(CToolBarEx&)> build = std::move(m_build);
    // A moved-from std::function has no specified content, so it is emptied explicitly for the
    // test above to hold on the next call.
    m_build = nullptr;
    // Ends after the build has returned, so that its changes to the buttons cost one rebuild of
    // the bar instead of one each.
    const ButtonBatch batch(*this);
    build(*this);
}

void CToolBarEx::setVisible(bool visible)
{
    // Built before the base class shows the bar, so that it appears with its buttons.
    if (visible)
        EnsureBuilt();
    QToolBar::setVisible(visible);
}

void CToolBarEx::showEvent(QShowEvent* event)
{
    // Shown by a path that passed setVisible by (a restored layout).
    EnsureBuilt();
    QToolBar::showEvent(event);
}

// An empty key makes RestoreState and SaveState do nothing.
std::string CToolBarEx::RegistryKey() const { return ToolBarStateKey(kMakerKey, kProfileName, CurrentUserKey()); }

std::string CToolBarEx::ValueName() const { return ToolBarValueName(m_number); }

// Replaces the whole content of the bar: button data, actions and order start afresh, and
// positions in m_infos, m_actions and m_current are valid only until the next load.
void CToolBarEx::LoadToolBar(const QImage& strip, const std::vector<ButtonDef>& buttons)
{
    m_sourceStrip = strip;
    m_loaded = buttons;
    m_infos.clear();
    for (QAction* action : m_actions)
        delete action;
    m_actions.clear();
    m_current.clear();
    // The deleted actions have left the bar by themselves; this takes off the rest, such as
    // separators that ApplyButtons added.
    clear();
    // Until InitButtonInfo the bar shows what was loaded.
    int bitmap = 0;
    for (const ButtonDef& def : buttons) {
        CToolBarButtonInfo info;
        info.commandId = def.commandId;
        if (def.commandId) {
            // Only an entry with a command uses up a picture of the strip. Commands 10, 0, 20 give
            // 10 picture 0 and 20 picture 1, and the separator gets none.
            info.bitmapIndex = bitmap++;
            info.text = ShortName(def.prompt);
        } else {
            info.style = kStyleSeparator;
        }
        m_infos.push_back(info);
        auto* action = new QAction(info.text, this);
        if (info.IsSeparator()) {
            action->setSeparator(true);
        } else {
            action->setToolTip(info.text);
            const int id = info.commandId;
            connect(action, &QAction::triggered, this, [this, id] { PostCommand(window(), id); });
        }
        // Grows in step with m_infos, so that one index serves both.
        m_actions.push_back(action);
        m_current.push_back(int(m_infos.size() - 1));
    }
    ApplyButtons();
}

// Marks the loaded buttons as the set that Reset returns to and applies the default options. It
// overwrites the text and icon options, so a stored state has to be restored after it.
void CToolBarEx::InitButtonInfo()
{
    for (const int index : m_current)
        m_infos[size_t(index)].shownByDefault = true;
    // A negative value means that nothing was chosen yet and becomes flat; an earlier choice is
    // kept.
    m_flat = m_flat < 0 ? 1 : m_flat;
    SetFlat(m_flat);
    SetTextOptions(m_defaultText, false);
    SetIconOptions(m_defaultIcon);
}

// Takes the buttons now in the bar as the set that Reset restores. Only membership is noted,
// neither the order nor how often a separator appears.
void CToolBarEx::UpdateDefaultButtons()
{
    for (size_t i = 0; i < m_infos.size(); ++i) {
        const bool present = std::find(m_current.begin(), m_current.end(), int(i)) != m_current.end();
        // A separator without a command always counts as present.
        m_infos[i].shownByDefault = present || (m_infos[i].IsSeparator() && !m_infos[i].commandId);
    }
}

const CToolBarEx::CToolBarButtonInfo* CToolBarEx::InfoOf(int commandId) const
{
    for (const CToolBarButtonInfo& info : m_infos)
        if (info.commandId == commandId && !info.IsSeparator())
            return &info;
    return nullptr;
}

// Separators are passed over, so 0 finds nothing. A button that is not in the bar at present still
// has its action here, which lets the customize dialog show its icon.
QAction* CToolBarEx::ActionOf(int commandId) const
{
    for (size_t i = 0; i < m_infos.size(); ++i)
        if (m_infos[i].commandId == commandId && !m_infos[i].IsSeparator())
            return m_actions[i];
    return nullptr;
}

void CToolBarEx::AddDropDownButton(int commandId, int menuId, bool separateArrow)
{
    // A second call for the same command replaces its entry instead of adding another.
    std::erase_if(m_dropDowns, [commandId](const DropDown& d) { return d.commandId == commandId; });
    m_dropDowns.insert(m_dropDowns.begin(), DropDown{commandId, menuId, separateArrow});
    for (CToolBarButtonInfo& info : m_infos)
        if (info.commandId == commandId && !info.IsSeparator())
            info.style = uint8_t(kStyleDropDown | (separateArrow ? 0 : kStyleWholeDropDown));
    ConfigureDropDowns();
}

// Qt makes a new tool button when an action is put back into a bar, so the menus must be attached
// again after each rebuild. Calling this more often does no harm, as a button that has its menu
// keeps it.
void CToolBarEx::ConfigureDropDowns()
{
    for (const DropDown& d : m_dropDowns) {
        QAction* action = ActionOf(d.commandId);
        auto* button = action ? qobject_cast<QToolButton*>(widgetForAction(action)) : nullptr;
        // A command that is not loaded or not in the bar now has no button; its entry waits for a
        // later rebuild.
        if (!button)
            continue;
        if (!button->menu()) {
            auto* menu = new QMenu(button);
            const int menuId = d.menuId;
            connect(menu, &QMenu::aboutToShow, menu, [menu, menuId] {
                // Filled anew at each opening, so the source can answer for the current state.
                // Without a source the menu stays empty.
                menu->clear();
                if (MenuSource())
                    MenuSource()(menuId, *menu);
            });
            connect(menu, &QMenu::triggered, this, [this](QAction* chosen) {
                // An entry without data yields 0 and posts nothing.
                if (const int id = chosen->data().toInt())
                    PostCommand(window(), id);
            });
            button->setMenu(menu);
        }
        button->setPopupMode(d.separateArrow ? QToolButton::MenuButtonPopup : QToolButton::InstantPopup);
    }
}

// Takes the button off the bar only: its data and action stay, so the customize dialog offers it
// again. A command of 0 takes out the separators.
void CToolBarEx::RemoveButton(int commandId)
{
    std::erase_if(m_current, [&](int index) { return m_infos[size_t(index)].commandId == commandId; });
    ApplyButtons();
}

// Gives the commands in display order with 0 for a separator, the form that SetCurrentButtons
// reads and SaveState stores.
std::vector<int> CToolBarEx::CurrentButtons() const
{
    std::vector<int> out;
    for (const int index : m_current)
        out.push_back(m_infos[size_t(index)].commandId);
    return out;
}

void CToolBarEx::SetCurrentButtons(const std::vector<int>& commands)
{
    std::vector<int> current;
    std::vector<bool> used(m_infos.size(), false);
    for (const int id : commands) {
        for (size_t i = 0; i < m_infos.size(); ++i) {
            const CToolBarButtonInfo& info = m_infos[i];
            // A 0 finds the first loaded separator each time, a command finds its button only
            // once. With 10, 0, 20 loaded, the list 20, 0, 10, 0, 10, 99 gives the indexes 2, 1,
            // 0, 1: the second 10 and the unknown 99 drop out.
            const bool match = id ? (info.commandId == id && !info.IsSeparator())
                                  : (info.IsSeparator() && !info.commandId);
            if (match && (!used[i] || !id)) {
                used[i] = true;
                current.push_back(int(i));
                break;
            }
        }
    }
    m_current = std::move(current);
    ApplyButtons();
}

void CToolBarEx::ApplyButtons()
{
    if (m_batches > 0) {
        // The last ButtonBatch to end makes the call up for this one.
        m_applyPending = true;
        return;
    }
    m_applyPending = false;
    // Takes the actions off without deleting those in m_actions, so the same ones can be added
    // again in the new order.
    clear();
    std::vector<bool> placed(m_actions.size(), false);
    for (const int index : m_current) {
        QAction* action = m_actions[size_t(index)];
        if (placed[size_t(index)]) {
            // The same separator more than once: each needs its own action.
            addSeparator();
            continue;
        }
        placed[size_t(index)] = true;
        addAction(action);
    }
    // The buttons are new after the rebuild, so the flat look, the drop-down menus and the caption
    // style are all set again. A negative m_flat counts as flat here.
    for (QAction* action : actions())
        if (auto* button = qobject_cast<QToolButton*>(widgetForAction(action)))
            button->setAutoRaise(m_flat != 0);
    ConfigureDropDowns();
    ApplyTextOption();
}

void CToolBarEx::SetFlat(int option)
{
    m_flat = option;
    for (QAction* action : actions())
        if (auto* button = qobject_cast<QToolButton*>(widgetForAction(action)))
            button->setAutoRaise(option != 0);
    update();
}

bool CToolBarEx::HasButtonText(int) const { return true; }

void CToolBarEx::SetTextOptions(int option, bool recalculate)
{
    m_textOption = option;
    ApplyTextOption();
    if (recalculate)
        updateGeometry();
}

void CToolBarEx::ApplyTextOption()
{
    // m_textOption keeps the option as it was given; only the effective one decides the style.
    const int option = EffectiveTextOption(m_textOption);
    for (const int index : m_current) {
        const CToolBarButtonInfo& info = m_infos[size_t(index)];
        if (info.IsSeparator())
            continue;
        auto* button = qobject_cast<QToolButton*>(widgetForAction(m_actions[size_t(index)]));
        if (!button)
            continue;
        // Stays icon only when neither branch applies, also under SelectiveRight for a button with
        // an empty text.
        Qt::ToolButtonStyle style = Qt::ToolButtonIconOnly;
        if (option == ToolBarText::Labels)
            style = Qt::ToolButtonTextUnderIcon;
        else if (option == ToolBarText::SelectiveRight && !info.text.isEmpty() && HasButtonText(info.commandId))
            style = Qt::ToolButtonTextBesideIcon;
        button->setToolButtonStyle(style);
    }
}

void CToolBarEx::SetIconOptions(int option)
{
    m_iconOption = option;
    const int size = IconPixels(option);
    setIconSize(QSize(size, size));
    // The icons are cut from the source strip again, not scaled from the previous size, so
    // repeated changes lose nothing.
    RebuildIcons();
    ApplyTextOption();
    updateGeometry();
}

void CToolBarEx::RebuildIcons()
{
    // Without a strip the actions keep the icons they have, and the icon source is not asked
    // either.
    if (m_sourceStrip.isNull())
        return;
    const int size = IconPixels(m_iconOption);
    // Counts the cells of the strip: one for each command, none for separators. This must agree
    // with the numbering in LoadToolBar, or the cells would be cut at the wrong places.
    int images = 0;
    for (const CToolBarButtonInfo& info : m_infos)
        images += info.commandId && !info.IsSeparator() ? 1 : 0;
    if (!images)
        return;
    const QPalette& pal = palette();
    const QRgb text = pal.color(QPalette::ButtonText).rgb();
    const QRgb shadow = pal.color(QPalette::Dark).rgb();
    const QRgb face = pal.color(QPalette::Button).rgb();
    const QRgb highlight = pal.color(QPalette::Light).rgb();
    // Compares the colour without its alpha. Black, the two greys and white become the palette's
    // text, shadow, face and highlight; other colours pass unchanged.
    auto recolour = [&](QRgb c) -> QRgb {
        switch (c & 0x00FFFFFF) {
        case 0x000000: return text;
        case 0x808080: return shadow;
        case 0xC0C0C0: return face;
        case 0xFFFFFF: return highlight;
        default: return c;
        }
    };
    QImage source = m_sourceStrip;
    if (source.depth() <= 8 && !source.colorTable().isEmpty()) {
        // Palette pictures: the first sixteen entries carry the system colours.
        QList<QRgb> table = source.colorTable();
        // The alpha comes from the table's own entry, only the colour from the palette. Entries
        // after the sixteenth keep their colours even if they equal one of the four.
        for (qsizetype i = 0; i < std::min<qsizetype>(16, table.size()); ++i)
            table[i] = (table[i] & 0xFF000000) | (recolour(table[i]) & 0x00FFFFFF);
        source.setColorTable(table);
    }
    // The aspect ratio is ignored so that each cell becomes exactly size by size: 2 pictures at 16
    // pixels make a strip of 32 by 16, the second starting at x = 16. The fast transformation
    // picks pixels without blending them, which keeps the exact colours that the comparison below
    // needs.
    QImage strip = source.convertToFormat(QImage::Format_ARGB32)
                       .scaled(images * size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // Pictures with a colour table are left out here: a palette colour that equals one of the four
    // would be replaced a second time. Pixels that are not fully opaque stay as they are.
    if (m_sourceStrip.depth() > 8)
        for (int y = 0; y < strip.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(strip.scanLine(y));
            for (int x = 0; x < strip.width(); ++x)
                if (qAlpha(line[x]) == 255)
                    line[x] = recolour(line[x]);
        }
    for (size_t i = 0; i < m_infos.size(); ++i) {
        // Separators have no picture.
        if (m_infos[i].bitmapIndex < 0)
            continue;
        // An icon from the source goes before the one in the strip; a null icon falls back to the
        // strip.
        QIcon icon = IconSource() ? IconSource()(m_infos[i].commandId) : QIcon();
        if (icon.isNull())
            icon = QIcon(QPixmap::fromImage(strip.copy(m_infos[i].bitmapIndex * size, 0, size, size)));
        m_actions[i]->setIcon(icon);
    }
}

void CToolBarEx::Reset()
{
    // The defaults return in the order they were loaded, since shownByDefault holds no position. A
    // separator comes back once for each loaded one.
    std::vector<int> current;
    for (size_t i = 0; i < m_infos.size(); ++i)
        if (m_infos[i].shownByDefault)
            current.push_back(int(i));
    m_current = std::move(current);
    ApplyButtons();
    SetTextOptions(m_defaultText, true);
    SetIconOptions(m_defaultIcon);
}

void CToolBarEx::RestoreState()
{
    const std::string key = RegistryKey();
    if (key.empty())
        return;
    const auto bytes = ProfileRegistry().GetBinary(key, ValueName());
    ToolBarSavedState state;
    if (!bytes || !DecodeToolBarState(*bytes, state))
        return; // nothing stored, or a damaged value: the bar stays as it is
    // Stored commands that are not among the loaded buttons drop out here, so a layout stored for
    // another set of buttons still gives a usable bar.
    SetCurrentButtons(std::vector<int>(state.buttons.begin(), state.buttons.end()));
    // Compared first, because setting the icon option cuts all icons anew.
    if (state.iconOption != m_iconOption)
        SetIconOptions(state.iconOption);
    if (state.textOption != m_textOption)
        SetTextOptions(state.textOption, true);
}

void CToolBarEx::SaveState() const
{
    const std::string key = RegistryKey();
    // A bar whose build has not run is not saved; its empty button list would otherwise replace
    // the stored layout.
    if (key.empty() || !IsBuilt())
        return;
    ToolBarSavedState state;
    state.iconOption = m_iconOption;
    state.textOption = m_textOption;
    for (const int id : CurrentButtons())
        state.buttons.push_back(id);
    ProfileRegistry().SetBinary(key, ValueName(), EncodeToolBarState(state));
}

void CToolBarEx::Customize()
{
    // A bar that was not shown yet may still wait for its build, and the dialog needs its buttons.
    EnsureBuilt();
    CCustomizeDialog dialog(*this, window());
    dialog.exec();
    // The dialog changes the bar as the user works, so the state is saved however it was closed.
    SaveState();
}

QList<CToolBarEx*> CToolBarEx::FrameBars() const
{
    QList<CToolBarEx*> bars;
    // Bars of other windows are left out, and so are pointers whose bar is gone.
    for (const QPointer<CToolBarEx>& bar : AllBars())
        if (bar && bar->window() == window())
            bars.append(bar.data());
    return bars;
}

// Each bar's entry carries the bar's id, which doubles as the command that shows or hides it. The
// caller runs the menu and passes the chosen entry's data to OnContextCommand.
QMenu* CToolBarEx::BuildContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    for (CToolBarEx* bar : FrameBars()) {
        QAction* item = menu->addAction(bar->windowTitle());
        item->setData(bar->BarId());
        item->setCheckable(true);
        item->setChecked(bar->isVisible());
        item->setEnabled(IsCommandEnabled(bar->BarId()));
    }
    menu->addSeparator();
    QAction* customize = menu->addAction(QString::fromLatin1(kCustomizeMenuText));
    customize->setData(CommandId::CustomizeToolBar);
    const int command = CustomizeCommand();
    customize->setEnabled(command != 0 && IsCommandEnabled(command));
    return menu;
}

// An id of 0 means that nothing was chosen.
void CToolBarEx::OnContextCommand(int commandId)
{
    if (commandId == CommandId::CustomizeToolBar)
        Customize();
    else if (commandId)
        PostCommand(window(), commandId); // the frame shows or hides that bar
}

int CToolBarEx::CommandAt(const QPoint& at) const
{
    const QAction* action = actionAt(at);
    // Gives 0 beside the buttons and on separators, also on those added by ApplyButtons, which are
    // not in m_actions.
    for (size_t i = 0; action && i < m_actions.size(); ++i)
        if (m_actions[i] == action && !m_infos[i].IsSeparator())
            return m_infos[i].commandId;
    return 0;
}

bool CToolBarEx::event(QEvent* event)
{
    if (event->type() == QEvent::QueryWhatsThis || event->type() == QEvent::WhatsThis) {
        const int command = CommandAt(static_cast<QHelpEvent*>(event)->pos());
        if (command) {
            // QueryWhatsThis only asks whether there is help at this place, and accepting it says
            // yes; the help opens on WhatsThis alone.
            if (event->type() == QEvent::WhatsThis)
                ShowAppHelp(CommandHelpId(command), HelpCommand::Popup);
            event->accept();
            return true;
        }
    }
    return QToolBar::event(event);
}

void CToolBarEx::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_current.empty() || m_infos.empty()) {
        QToolBar::contextMenuEvent(event);
        return;
    }
    QMenu* menu = BuildContextMenu(this);
    const QAction* chosen = menu->exec(event->globalPos());
    // Read before the menu is deleted, because the chosen action belongs to it.
    const int id = chosen ? chosen->data().toInt() : 0;
    delete menu;
    OnContextCommand(id);
    event->accept();
}

void CToolBarEx::changeEvent(QEvent* event)
{
    QToolBar::changeEvent(event);
    // While m_iconOption is negative no icon size has been set, so there is nothing to redraw.
    if (event->type() == QEvent::PaletteChange && m_iconOption >= 0)
        RebuildIcons(); // the system colours changed
}

// ---------------------------------------------------------------- customize dialog

CCustomizeDialog* CCustomizeDialog::Active() { return g_activeCustomize; }

CCustomizeDialog::CCustomizeDialog(CToolBarEx& bar, QWidget* parent) : QDialog(parent), m_bar(bar)
{
    g_activeCustomize = this;
    QString title = QString::fromLatin1(kCustomizeTitle);
    if (!bar.windowTitle().isEmpty())
        title += QStringLiteral(" - ") + bar.windowTitle();
    setWindowTitle(title);

    auto* grid = new QGridLayout(this);
    auto* availableLabel = new QLabel(QString::fromLatin1(kAvailableTitle), this);
    auto* currentLabel = new QLabel(QString::fromLatin1(kCurrentTitle), this);
    m_available = new QListWidget(this);
    m_current = new QListWidget(this);
    availableLabel->setBuddy(m_available);
    currentLabel->setBuddy(m_current);
    m_add = new QPushButton(QStringLiteral("&Add ->"), this);
    m_remove = new QPushButton(QStringLiteral("<- &Remove"), this);
    m_up = new QPushButton(QStringLiteral("Move &Up"), this);
    m_down = new QPushButton(QStringLiteral("Move &Down"), this);
    auto* reset = new QPushButton(QStringLiteral("R&eset"), this);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setDefault(true);

    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(m_add);
    middle->addWidget(m_remove);
    middle->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(close);
    right->addWidget(reset);
    right->addSpacing(12);
    right->addWidget(m_up);
    right->addWidget(m_down);
    right->addStretch(1);

    grid->addWidget(availableLabel, 0, 0);
    grid->addWidget(currentLabel, 0, 2);
    grid->addWidget(m_available, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(m_current, 1, 2);
    grid->addLayout(right, 1, 3);

    // The program's own options below the lists.
    auto* textLabel = new QLabel(Str(kStrTextOptions, "Te&xt options:"), this);
    auto* iconLabel = new QLabel(Str(kStrIconOptions, "Ico&n options:"), this);
    m_textCombo = new QComboBox(this);
    m_iconCombo = new QComboBox(this);
    SetControlId(m_textCombo, kTextOptionsId);
    SetControlId(m_iconCombo, kIconOptionsId);
    textLabel->setBuddy(m_textCombo);
    iconLabel->setBuddy(m_iconCombo);
    // The row chosen in either combo is passed to the bar as the option's value, so the order of
    // these items must match the values of ToolBarText and ToolBarIcons.
    m_textCombo->addItems({Str(kStrShowTextLabels, "Show Text Labels"), Str(kStrSelectiveText, "Selective Text on Right"),
                           Str(kStrNoTextLabels, "No Text Labels")});
    m_iconCombo->addItems({Str(kStrSmallIcons, "Small Icons"), Str(kStrLargeIcons, "Large Icons")});
    auto* options = new QGridLayout;
    options->addWidget(textLabel, 0, 0);
    options->addWidget(m_textCombo, 0, 1);
    options->addWidget(iconLabel, 1, 0);
    options->addWidget(m_iconCombo, 1, 1);
    options->setColumnStretch(2, 1);
    grid->addLayout(options, 2, 0, 1, 4);

    connect(m_add, &QPushButton::clicked, this, &CCustomizeDialog::AddSelected);
    connect(m_remove, &QPushButton::clicked, this, &CCustomizeDialog::RemoveSelected);
    connect(m_up, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    connect(reset, &QPushButton::clicked, this, &CCustomizeDialog::ResetBar);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_available, &QListWidget::itemDoubleClicked, this, &CCustomizeDialog::AddSelected);
    connect(m_current, &QListWidget::itemDoubleClicked, this, &CCustomizeDialog::RemoveSelected);
    // activated reports only a choice made by the user. It takes effect in the bar at once,
    // without waiting for Close.
    connect(m_textCombo, &QComboBox::activated, this, [this](int choice) {
        if (!m_filling)
            m_bar.SetTextOptions(choice, true);
    });
    connect(m_iconCombo, &QComboBox::activated, this, [this](int choice) {
        if (!m_filling)
            m_bar.SetIconOptions(choice);
    });
    // Comes last, as it writes to both lists and both combos.
    Refill();
}

CCustomizeDialog::~CCustomizeDialog()
{
    // Clears only its own entry, in case a later dialog has registered itself meanwhile.
    if (g_activeCustomize == this)
        g_activeCustomize = nullptr;
}

// Rebuilds both lists and both combos from the bar. The dialog keeps no layout of its own: each
// change goes to the bar first and is read back here.
void CCustomizeDialog::Refill()
{
    m_filling = true;
    const std::vector<int> current = m_bar.CurrentButtons();
    auto textOf = [this](int id) {
        for (const auto& info : m_bar.ButtonInfos())
            if (info.commandId == id && !info.IsSeparator())
                return info.text;
        return QString::fromLatin1(kSeparatorText);
    };
    auto iconOf = [this](int id) {
        // ActionOf finds nothing for 0, so a separator gets an empty icon.
        const QAction* action = m_bar.ActionOf(id);
        return action ? action->icon() : QIcon();
    };
    // Read before clear() loses it, so that the selection survives the rebuild.
    const int currentRow = m_current->currentRow();
    m_current->clear();
    for (const int id : current) {
        // Giving the list as parent appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(iconOf(id), textOf(id), m_current);
        item->setData(Qt::UserRole, id);
    }
    m_available->clear();
    // Offered each time, because a bar may hold several separators, while a command is listed only
    // as long as it is not in the bar.
    auto* separator = new QListWidgetItem(QString::fromLatin1(kSeparatorText), m_available);
    separator->setData(Qt::UserRole, 0);
    for (const auto& info : m_bar.ButtonInfos()) {
        if (info.IsSeparator() || std::find(current.begin(), current.end(), info.commandId) != current.end())
            continue;
        auto* item = new QListWidgetItem(iconOf(info.commandId), info.text, m_available);
        item->setData(Qt::UserRole, info.commandId);
    }
    // Keeps the row within the new list: row 5 of 3 items becomes 2, no row becomes 0, and an
    // empty list gives -1, which selects nothing.
    m_current->setCurrentRow(std::min(std::max(currentRow, 0), m_current->count() - 1));
    m_available->setCurrentRow(0);
    m_textCombo->setCurrentIndex(EffectiveTextOption(m_bar.TextOption()));
    m_iconCombo->setCurrentIndex(m_bar.IconOption() == ToolBarIcons::Large ? 1 : 0);
    m_filling = false;
}

// Reads the whole order back from the list. The refill then shows what the bar accepted, so an
// entry that SetCurrentButtons dropped disappears from the list too.
void CCustomizeDialog::ApplyToBar()
{
    std::vector<int> buttons;
    for (int i = 0; i < m_current->count(); ++i)
        buttons.push_back(m_current->item(i)->data(Qt::UserRole).toInt());
    m_bar.SetCurrentButtons(buttons);
    Refill();
}

void CCustomizeDialog::AddSelected()
{
    QListWidgetItem* item = m_available->currentItem();
    if (!item)
        return;
    // Inserted above the chosen button of the bar (at the end without one).
    const int at = m_current->currentRow() < 0 ? m_current->count() : m_current->currentRow();
    // A copy goes into the other list, since an item can belong to only one list; the refill then
    // removes the original if it is a command.
    auto* copy = new QListWidgetItem(item->icon(), item->text());
    copy->setData(Qt::UserRole, item->data(Qt::UserRole));
    m_current->insertItem(at, copy);
    // Selected before ApplyToBar, because Refill takes over the current row.
    m_current->setCurrentRow(at);
    ApplyToBar();
}

void CCustomizeDialog::RemoveSelected()
{
    const int row = m_current->currentRow();
    if (row < 0)
        return;
    const int id = m_current->item(row)->data(Qt::UserRole).toInt();
    // Separators have the id 0 and are exempt from this test.
    for (const auto& info : m_bar.ButtonInfos())
        if (id && info.commandId == id && (info.state & CToolBarEx::kStateHidden))
            return; // a hidden button may not be removed
    // takeItem passes ownership to the caller, so the item must be deleted here.
    delete m_current->takeItem(row);
    ApplyToBar();
}

void CCustomizeDialog::MoveSelected(int delta)
{
    const int row = m_current->currentRow();
    // With 3 entries, Up from row 0 gives -1 and Down from row 2 gives 3; both are refused below.
    const int to = row + delta;
    if (row < 0 || to < 0 || to >= m_current->count())
        return;
    QListWidgetItem* item = m_current->takeItem(row);
    // The item is already out of the list, so the target row is its final place: A moved down in
    // A, B, C leaves B, C and goes in at 1, giving B, A, C.
    m_current->insertItem(to, item);
    m_current->setCurrentRow(to);
    ApplyToBar();
}

void CCustomizeDialog::ResetBar()
{
    m_bar.Reset();
    // Reset changes the buttons and both options, so lists and combos are all read again.
    Refill();
}
