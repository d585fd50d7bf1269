// Undo and redo of the setup's edits, and the main menu: rebuilt whenever
// the intercom, user, mode or capabilities change, trimmed to what the
// intercom offers.

#include "shell/gui/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <functional>

#include "icom/ItemSpec.h"
#include "model/MEROeditDoc.h"
#include "platform/UserPrompt.h"
#include "prefs/MEROeditRestrictions.h"
#include "icom/Preferences.h"
#include "icom/Intercom.h"
#include "ui/MenuTable.h"
#include "shell/MenuTrim.h"
#include "ui/UndoObject.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ListView.h"
#include "ui/gui/MenuBarLeaveWatch.h"
#include "ui/gui/ZunFormView.h"

namespace {

constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;
constexpr int kCmdCancelChanges = 32875;
constexpr int kCmdResetCapabilities = 32882;
constexpr int kCmdLinksStatus = 32935;
// Private message to the active view: cancel its pending changes (after
// asking); nonzero when they were cancelled.
constexpr uint32_t kMsgCancelChanges = 0x8410;
constexpr int kHintRefresh = 1;
constexpr int kSpecClassAlpha = 1;

// The program's texts of this group.
constexpr const char* kTextUndoChangesTo = "Undo changes made to ";        // 4536
constexpr const char* kTextRedoChangesTo = "Redo changes made to ";        // 4538
constexpr const char* kTextNothingToUndo = "Nothing to Undo";              // 4534
constexpr const char* kTextNothingToRedo = "Nothing to Redo";              // 4535
constexpr const char* kTextKLCLinks = "KL&C Links";                        // 5494
constexpr const char* kTextKLBLinks = "KL&B Links";                        // 5495
constexpr const char* kTextResetCapabilities =
    "You are about to reset Qorvix so that it will have full capabilities in FILE mode."; // 4540

// Capability bits a reset does not give back.
constexpr int kCapLogging = 43;
constexpr int kCapVirn = 20;
constexpr int kCapDalvex = 65;
constexpr int kCapKLC = 93;

// The group's description after its first two letters ("Undo Paste" ->
// " Paste"), for the counterpart group of the other stack.
std::string DescriptionTail(const std::string& description)
{
    return description.size() > 2 ? description.substr(2) : std::string();
}

} // namespace

// The frame's side of the undo records: the place of the current view, and
// going back to a record's place without recording it in the history.
class FrameUndoAdapter : public UndoFrame {
public:
    explicit FrameUndoAdapter(CMainFrame& frame) : m_frame(frame) {}

    const CContext* CurrentViewContext() const override
    {
        return m_frame.Contexts().Of(m_frame.CurrentViewKind());
    }
    void SetRestoring(bool on) override { restoring = on; }
    void NavigateTo(const CContext& place) override
    {
        const NavigationHistory::Step step = m_frame.History().NavigateTo(
            std::make_unique<CContext>(place), m_frame.History().Back(), m_frame.Contexts(), m_frame.CurrentViewKind());
        // The view already shown is only told to update, unless it is a list
        // view that shows another kind than the record's place (the alpha
        // and gain views share one view kind between kinds).
        const auto* list = qobject_cast<const CListView*>(m_frame.ActiveView());
        if (step.viewKind != m_frame.CurrentViewKind() || (list && list->HasItemChanged()))
            m_frame.SwitchView(step.item, step.viewKind);
    }
    CStack<CContext>& GoForwardStack() override { return m_frame.History().Forward(); }

    bool restoring = false;

private:
    CMainFrame& m_frame;
};

struct UndoMenuState {
    explicit UndoMenuState(CMainFrame& frame) : adapter(frame)
    {
        undo.stackId = 0;
        redo.stackId = 1;
    }
    CStack<CUndoEntry> undo;
    CStack<CUndoEntry> redo;
    FrameUndoAdapter adapter;
};

void CMainFrame::RegisterUndoMenuHandlers()
{
    m_undoState = std::make_shared<UndoMenuState>(*this);
    SetCommandHandler(kCmdUndo, [this] {
        CommandPreamble();
        Undo();
    });
    SetCommandHandler(kCmdRedo, [this] {
        CommandPreamble();
        Redo();
    });
    SetCommandHandler(kCmdCancelChanges, [this] { OnCancelChanges(); });
    SetCommandHandler(kCmdResetCapabilities, [this] { OnResetCapabilities(); });
}

UndoFrame* CMainFrame::GetUndoFrame() { return &m_undoState->adapter; }

int CMainFrame::UndoCount() const { return int(m_undoState->undo.GetCount()); }
int CMainFrame::RedoCount() const { return int(m_undoState->redo.GetCount()); }

void CMainFrame::ClearUndo()
{
    m_undoState->undo.DeleteAll();
    m_undoState->redo.DeleteAll();
    UpdateUndoPrompts();
}

void CMainFrame::PushUndoRecord(std::unique_ptr<CUndoEntry> record)
{
    if (!record)
        return;
    // The stack drops its oldest entry when full; a new change ends every redo.
    m_undoState->undo.Push(std::move(record));
    m_undoState->redo.DeleteAll();
    UpdateUndoPrompts();
}

int CMainFrame::PushUndo(int specClass, int kind, int number)
{
    CItemSpec spec;
    spec.specClass = specClass;
    spec.kind = kind;
    spec.number = number;
    PushUndoCopy(spec);
    return 0;
}

void CMainFrame::PushUndoCopy(const CItemSpec& spec)
{
    if (!m_document)
        return;
    PushUndoRecord(std::make_unique<CUndoObject>(*m_document, spec, nullptr, GetUndoFrame()));
}

namespace {

// Moves the newest entry of from to the other stack as its counterpart
// (the items' present state) and puts the entry's snapshots back.
// prefix is the counterpart group's description start ("Re" or "Un").
// Answers whether any restored record was an alpha.
bool MoveAndRestore(CStack<CUndoEntry>& from, CStack<CUndoEntry>& to, const char* prefix, UndoDocument& document,
                    UndoFrame& frame)
{
    std::unique_ptr<CUndoEntry> entry = from.Pop();
    bool alpha = false;
    if (auto* record = dynamic_cast<CUndoObject*>(entry.get())) {
        if (record->Spec())
            to.Push(std::make_unique<CUndoObject>(document, *record->Spec(), record->Context(), &frame));
        record->Restore(document, &frame, 1);
        alpha = record->Spec() && record->Spec()->specClass == kSpecClassAlpha;
    } else if (auto* group = dynamic_cast<CUndoObList*>(entry.get())) {
        auto mirror = std::make_unique<CUndoObList>();
        mirror->description = prefix + DescriptionTail(group->description);
        mirror->restoreView = group->restoreView;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        for (const auto& member : group->Records()) {
            if (member->Spec())
                mirror->AddHead(std::make_unique<CUndoObject>(document, *member->Spec(), member->Context(), &frame));
            member->Restore(document, &frame, group->restoreView);
            alpha = alpha || (member->Spec() && member->Spec()->specClass == kSpecClassAlpha);
        }
        QApplication::restoreOverrideCursor();
        to.Push(std::move(mirror));
    }
    return alpha;
}

} // namespace

void CMainFrame::Undo()
{
    if (m_mode.view || m_mode.server || !m_document || m_undoState->undo.IsEmpty())
        return;
    const bool alpha = MoveAndRestore(m_undoState->undo, m_undoState->redo, "Re", *m_document, m_undoState->adapter);
    // Alpha views refill for hint object 0; the others take 1.
    m_document->UpdateAllViews(nullptr, kHintRefresh, alpha ? 0 : 1);
    RebuildPalette();
    UpdateUndoPrompts();
}

void CMainFrame::Redo()
{
    if (m_mode.view || m_mode.server || !m_document || m_undoState->redo.IsEmpty())
        return;
    const bool alpha = MoveAndRestore(m_undoState->redo, m_undoState->undo, "Un", *m_document, m_undoState->adapter);
    m_document->UpdateAllViews(nullptr, kHintRefresh, alpha ? 0 : 1);
    RebuildPalette();
    UpdateUndoPrompts();
}

std::string CMainFrame::UndoPrompt(bool redo) const
{
    const CStack<CUndoEntry>& stack = redo ? m_undoState->redo : m_undoState->undo;
    const CUndoEntry* head = stack.GetHead();
    if (!head)
        return redo ? kTextNothingToRedo : kTextNothingToUndo;
    if (const auto* group = dynamic_cast<const CUndoObList*>(head))
        return group->description;
    std::string text = redo ? kTextRedoChangesTo : kTextUndoChangesTo;
    if (const auto* record = dynamic_cast<const CUndoObject*>(head); record && m_document)
        record->GetDescription(*m_document, text);
    return text;
}

void CMainFrame::UpdateUndoPrompts()
{
    if (QAction* undo = Action(kCmdUndo))
        undo->setStatusTip(QString::fromStdString(UndoPrompt(false)));
    if (QAction* redo = Action(kCmdRedo))
        redo->setStatusTip(QString::fromStdString(UndoPrompt(true)));
}

void CMainFrame::OnCancelChanges()
{
    CommandPreamble();
    if (!m_view || !SendToWidget(m_view, kMsgCancelChanges, 0, 0))
        return;
    ClearUndo();
    if (m_document)
        m_document->UpdateAllViews(nullptr, kHintRefresh, 1);
}

void CMainFrame::OnResetCapabilities()
{
    if (ShowMessage(kTextResetCapabilities, PromptButtons::OkCancel, PromptIcon::Question) != AnswerOk)
        return;
    CIntercom& icom = CIntercom::Current();
    icom.ResetCapabilities(1);
    const auto clear = [&icom](int bit) {
        if (icom.capabilities.GetSize() > bit)
            icom.SetCapability(bit, false);
    };
    clear(kCapLogging);
    if (!icom.isVirn)
        clear(kCapVirn);
    if (!icom.isDalvex)
        clear(kCapDalvex);
    icom.SaveCapabilities();
    icom.LoadCapabilities();
    m_configRecheck = true;
    RefreshCurrentView();
    RebuildMenu();
}

// ---------------------------------------------------------------- the menu

namespace {

MenuTrimFacts CurrentTrimFacts()
{
    const CIntercom& icom = CIntercom::Current();
    MenuTrimFacts facts;
    facts.capabilities = &icom.capabilities;
    facts.virnFamily = icom.isVirn != 0;
    facts.ioCards = icom.numCardSlots;
    facts.trunkingSupport = CurrentPreferences().alphas.EnableTrunkingSupport;
    return facts;
}

MenuModel::Entry* FindEntry(MenuModel& menu, int id)
{
    for (MenuModel::Entry& e : menu.Entries()) {
        if (e.kind == MenuItem::Kind::Command && e.id == id)
            return &e;
        if (e.subMenu)
            if (MenuModel::Entry* found = FindEntry(*e.subMenu, id))
                return found;
    }
    return nullptr;
}

} // namespace

void CMainFrame::BuildMenus()
{
    RebuildMenu();
    // A control that gave the keys to the menu bar, left for another
    // control from there, resolves what was half typed in it.
    new MenuBarLeaveWatch(*this);
}

void CMainFrame::RebuildMenu()
{
    // A command given from the menu returns through the menu, the bar and
    // the action it came from once it ends. The window or wait it runs is
    // an event loop of its own, where a replaced bar would be deleted under
    // the command: the bar is rebuilt when the outermost command (or wait)
    // is over.
    if (m_commandDepth > 0 || InPumpingWait()) {
        m_menuStale = true;
        return;
    }
    m_menuStale = false;
    MenuModel model(MainMenuTable());
    ::TrimMenu(model, CurrentTrimFacts());
    TheRestrictions().RestrictMenu(&model);
    if (MenuModel::Entry* links = FindEntry(model, kCmdLinksStatus))
        links->text = CIntercom::Current().HasCapability(kCapKLC) ? kTextKLCLinks : kTextKLBLinks;

    // A new bar in place of the old one (deleted once control returns to
    // the event loop; no command of the old menu is under way by then).
    m_actions.clear();
    m_subMenuRows.clear();
    auto* bar = new QMenuBar(this);
    std::function<void(QMenu*, const MenuModel&)> fill = [&](QMenu* menu, const MenuModel& items) {
        for (const MenuModel::Entry& e : items.Entries()) {
            switch (e.kind) {
            case MenuItem::Kind::Separator:
                menu->addSeparator();
                break;
            case MenuItem::Kind::SubMenu: {
                QMenu* sub = menu->addMenu(QString::fromStdString(e.text));
                sub->setEnabled(e.enabled);
                if (e.row)
                    m_subMenuRows[e.row] = {sub->menuAction(), e.enabled};
                fill(sub, *e.subMenu);
                break;
            }
            case MenuItem::Kind::Command: {
                QAction* action = menu->addAction(QString::fromStdString(e.text));
                const int id = e.id;
                action->setData(id);
                connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
                m_actions.emplace(id, action);
                break;
            }
            }
        }
    };
    for (const MenuModel::Entry& top : model.Entries()) {
        if (top.kind != MenuItem::Kind::SubMenu)
            continue;
        QMenu* menu = bar->addMenu(QString::fromStdString(top.text));
        menu->setEnabled(top.enabled);
        fill(menu, *top.subMenu);
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommands);
    }
    setMenuBar(bar);
    if (auto* formView = dynamic_cast<CZunFormView*>(m_view.data()))
        formView->AddViewMenuItems();
    UpdateUndoPrompts();
    UpdateCommands();
}

void CMainFrame::TrimMenu(QMenu* menu) const
{
    if (!menu)
        return;
    const std::vector<int> trimmed = TrimmedCommands(CurrentTrimFacts());
    const std::function<void(QMenu*)> trim = [&](QMenu* m) {
        for (QAction* action : m->actions()) {
            if (QMenu* sub = action->menu()) {
                trim(sub);
                continue;
            }
            bool ok = false;
            const int id = action->data().toInt(&ok);
            if (ok && !action->isSeparator() && std::find(trimmed.begin(), trimmed.end(), id) != trimmed.end()) {
                m->removeAction(action);
                if (action->parent() == m)
                    delete action;
            }
        }
    };
    trim(menu);
    PruneMenuSeparators(menu);
}

void CMainFrame::PruneMenuSeparators(QMenu* menu)
{
    if (!menu)
        return;
    QAction* previous = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() && previous && previous->isSeparator()) {
            menu->removeAction(action);
            continue;
        }
        previous = action;
        if (QMenu* sub = action->menu())
            PruneMenuSeparators(sub);
    }
    while (!menu->actions().isEmpty() && menu->actions().last()->isSeparator())
        menu->removeAction(menu->actions().last());
}
