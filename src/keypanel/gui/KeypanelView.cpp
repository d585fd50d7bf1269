/*
 * Shows one port's keypanel as a row of key slots and carries the operator's changes to the
 * document. Choosing a port or a page leads to RefreshKeyRows, which settles the form, the page
 * and the key range, binds each slot to its keys, draws it and has the bands placed. Clicks on
 * boxes change the document under an undo record and redraw from it. Port and page are mirrored in
 * the frame's CContext, while form and alpha length are shared state. A different form needs a new
 * view, so a refresh that returns 1 has drawn nothing.
 */
#include "keypanel/gui/KeypanelView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimerEvent>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "comm/MEROComm.h"
#include "comm/RequestContext.h"
#include "diagnostics/StatusEntries.h"
#include "icom/Capabilities.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "icom/XptGainTable.h"
#include "keypanel/KeyGains.h"
#include "keypanel/KeySearch.h"
#include "keypanel/KeypanelStrings.h"
#include "keypanel/KeypanelViewState.h"
#include "keypanel/PageChoice.h"
#include "keypanel/gui/KeyAssnEdit.h"
#include "keypanel/gui/KeypanelViewSelection.h"
#include "model/DocViewSupport.h"
#include "model/Keypanel.h"
#include "model/KeypanelConfiguration.h"
#include "model/MEROeditDoc.h"
#include "model/PanelTypeTable.h"
#include "platform/TextFormat.h"
#include "platform/WindowMessages.h"
#include "ui/AppState.h"
#include "icom/ItemSpec.h"
#include "model/SystemDesc.h"
#include "ui/ListViewFrame.h"
#include "ui/MessageBoxRules.h"
#include "ui/UndoObject.h"
#include "ui/gui/Colors.h"
#include "ui/ControlMessages.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ControlRoom.h"
#include "ui/gui/ListView.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunBitmapMatrix.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBox.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunGroupBox.h"
#include "ui/gui/ZunODButton.h"
#include "ui/gui/ZunStatic.h"

namespace {

constexpr int kViewKindKeypanel = 0;
// The frame calls FocusMainControl of the active view on this command.
constexpr int kCmdFocusMainControl = 32874;
// Passed on to the focused key edit, which presses its "D" box.
constexpr int kCmdPressLatchBox = 20064;
constexpr int kCmdKeyOn = 10135;
constexpr int kCmdKeyOff = 10136;
constexpr int kCmdChooseAssignment = kCmdChooseKeyAssignment;

// Control ids of the forms.
constexpr int kIdPortEdit = 1400, kIdPortCombo = 1378, kIdPageCombo = 1349;
constexpr int kIdLocalScroll = 1466, kIdTrunkScroll = 1467, kIdProgramScroll = 1468, kIdPanelScroll = 1469;
constexpr int kIdGainsButton = 1291, kIdEditButton = 1292, kIdListenLevel = 2211, kIdTalkLevel = 2212,
              kIdGainsToggle = 2210;
constexpr int kIdTalkGroup = 2208, kIdListenGroup = 2209, kIdLabelGroup = 2938;
constexpr int kIdSettingsStrip = 2200, kIdStatusStrip = 2202;
// Each of these is the first id of a run with one id per slot: listen lamps use 1501 to 1516 and
// talk lamps start at 1517. A new run has to leave room for all the slots.
constexpr int kIdListenLamp = 1501, kIdTalkLamp = 1517, kIdListenLatch = 2150, kIdTalkLatch = 2166,
              kIdListenRestrict = 2000, kIdTalkRestrict = 2016, kIdListenEdit = 2032, kIdTalkEdit = 2048,
              kIdTalkEdit2 = 2064, kIdLabelEdit = 2939, kIdKeyNumber = 2230, kIdUpperKeyNumber = 2246;
constexpr int kIdPrevKeys = 2262, kIdNextKeys = 2263;
constexpr int kBitmapLevelButton = 78, kBitmapGainsToggle = 82;

// Layout in pixels.
constexpr int kBandMargin = 10;   // the bands' left and right margin around the slots
constexpr int kBandTitle = 18;    // the least room for a group box's title
constexpr int kRowGap = 3;
constexpr int kLampWidth = 12;
constexpr int kLevelButtonWidth = 17, kLevelButtonHeight = 19, kGainsToggleWidth = 19;

// Scroll bits of a port: a set bit disables that scrolling.
constexpr int kScrollLocal = 0x01, kScrollTrunk = 0x02, kScrollProgram = 0x04, kScrollPanel = 0x08;
// The frame's view kind of this view.
constexpr int kKeypanelViewKind = 0;

// Rights the view asks by feature number.
namespace Right {
constexpr int PortXptGains = 11, PortPlGains = 12, LocalScroll = 34, TrunkScroll = 35, ProgramScroll = 36,
              PanelScroll = 37, Latch = 38, Restrict = 39, Talk = 40, Listen = 41, Labels = 176;
}

// The lamp: a filled circle.
const QString kLampText = QString(QChar(0x25CF));
// A ColorRef has red in its lowest byte, so 0x0000C0 is a dark red and not a blue.
const ColorRef kRedNumber = 0x0000C0;
const ColorRef kLampColor = 0x00C000;

// Made on first use, and empty until SetIfbBusWarningRunner sets it; ShowPort shows no warning
// while it is empty.
IfbBusWarningRunner& WarningRunner()
{
    static IfbBusWarningRunner runner;
    return runner;
}

CContext& Context()
{
    // Stands in when the frame has no context for this kind of view, so that item and subIndex can
    // be read and written without a test. It is one object for the whole process, and the frame
    // does not see what is stored in it.
    static CContext own;
    CContext* context = CurrentListViewFrame().ViewContext(kViewKindKeypanel);
    return context ? *context : own;
}

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

std::string StringOf(int id) { return KeypanelString(id); }

void SetVisible(QWidget* w, bool on)
{
    // Asks whether the widget would show together with its parent, which also gives the right
    // answer while the whole view is hidden. An unchanged state causes no show or hide, and null
    // is accepted because some controls exist in one form only.
    if (w && w->isVisibleTo(w->parentWidget()) != on)
        w->setVisible(on);
}

int RightHeld(int feature) { return IsAppFeatureAllowed(feature) ? 1 : 0; }

// The right an edit's band needs: labels (or talk), talk or listen.
bool HoldsBandRight(const CKeyAssnEdit& edit)
{
    const bool talkRight = RightHeld(Right::Talk);
    if (edit.labelMode)
        return RightHeld(Right::Labels) || talkRight;
    return edit.talk ? talkRight : RightHeld(Right::Listen);
}

// The port combo's rows from the document's item list.
// The port rows as the document lists them, collected first: the view
// refills its port combo on every change of the document, and an open or a
// refresh sends several in a row, mostly with the same 1024 rows.
class PortRowsSink : public ItemListSink {
public:
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void DeleteAllRows() override { rows.clear(); }
    int InsertRow(std::string_view text, int position) override
    {
        std::string row(text);
        // Restriction marks are the combo's own greying, not text.
        if (!row.empty() && uint8_t(row[0]) < 0x20)
            row.erase(0, 1);
        std::replace(row.begin(), row.end(), '\t', ' ');
        // The position is kept beside the text because it becomes the combo item's value, which is
        // later read back as the port number.
        rows.emplace_back(position, std::move(row));
        return int(rows.size() - 1);
    }

    std::vector<std::pair<int, std::string>> rows;
};

} // namespace

IfbBusWarningRunner SetIfbBusWarningRunner(IfbBusWarningRunner runner)
{
    // The former runner is returned so that the caller can put it back.
    return std::exchange(WarningRunner(), std::move(runner));
}

// The form is taken from the shared state once, here, and stays for the view's life: the controls
// are built for it. When the shared form changes later, RefreshKeyRows asks the host for a new
// view.
CKeypanelView::CKeypanelView(CMEROeditDoc& doc, std::unique_ptr<KeypanelViewHost> host, QWidget* parent)
    : CZunFormView(KeypanelShared().layoutIs32Key ? kForm32Key : kForm16Key, parent), m_doc(doc),
      m_host(std::move(host)), m_form(KeypanelShared().layoutIs32Key ? kForm32Key : kForm16Key)
{
    m_titleStringId = KpStr::ViewTitle;
    setAcceptDrops(true);
    // All slots count as shown until the first drawing decides, so a layout done before it gives
    // the bands their full width.
    for (auto& band : m_slotShown)
        band.fill(true);
    // Port and page come from the context, so a recreated view opens where the old one stood.
    // OnInitialUpdate checks the range of the port.
    const CContext& context = Context();
    m_port = context.item;
    m_setupPage = context.subIndex;
    FollowFocus();
    BuildControls();
    KeyLabelLimitWarningEnabled = 1;
    m_timerId = startTimer(kKeypanelViewTimerMs);
    // Observing starts after BuildControls, so that an update finds the controls it writes to.
    m_doc.AddObserver(this);
    setMouseTracking(true); // the status bar follows the mouse over the view
}

CKeypanelView::~CKeypanelView()
{
    RemoveViewMenuItems();
    // The children's focus leaves while they go: nothing may scroll then.
    QObject::disconnect(m_focusFollow);
    // The document must not call OnUpdate on a view that is being taken apart.
    m_doc.RemoveObserver(this);
    if (m_timerId)
        killTimer(m_timerId);
    ClearItemStatusOnce();
}

// The view is the edit's parent and so deletes it, and it is also the window that the edit's owner
// messages go to. The edit is not tied to a key yet: ApplyBinding does that at each drawing of the
// rows.
CKeyAssnEdit* CKeypanelView::MakeKeyEdit(int controlId, int slot)
{
    auto* edit = new CKeyAssnEdit(m_doc, this, controlId);
    edit->rowIndex = slot;
    edit->SetOwnerWindow(this);
    edit->setTextMargins(0, 0, 0, 0);
    edit->setAlignment(Qt::AlignCenter);
    return edit;
}

// Uses the font and the sizes measured in OnInitialUpdate, so it may only run once those are
// known.
void CKeypanelView::FitKeyEdit(CKeyAssnEdit* edit)
{
    edit->setFont(m_keyFont);
    edit->alphaLength = KeypanelShared().shownAlphaLength;
    edit->setFixedSize(m_minEditWidth, m_editHeight);
}

void CKeypanelView::EnsureLabelEdits()
{
    // The first slot stands for all: the label edits are built together or not at all. The 32-key
    // form never gets them, so code that walks over a slot's edits has to expect null here.
    if (m_form != kForm16Key || m_slots[0].labelEdit)
        return;
    const bool portRestricted = IsPortRestricted();
    for (int s = 0; s < kKeySlots; ++s) {
        Slot& slot = m_slots[size_t(s)];
        CKeyAssnEdit* edit = MakeKeyEdit(kIdLabelEdit + s, s);
        slot.labelEdit = edit;
        // Tab goes from a slot's second talk edit to its label, as in a
        // view built whole.
        setTabOrder(slot.talkEdit2, edit);
        // The height is 0 until OnInitialUpdate has measured the font; that call then fits these
        // edits together with the others.
        if (m_editHeight > 0)
            FitKeyEdit(edit);
        // Hidden until a drawing of the rows shows it, also when the view
        // itself is shown later.
        edit->hide();
        if (!m_keyRowsDrawn)
            continue;
        // As the last drawing of the rows left it: an unbound label.
        ApplyBinding(edit, m_bindings[size_t(s)].label);
        DrawKeyEdit(edit, false, true, false, !HoldsBandRight(*edit) || portRestricted);
        // A selected block covers the slot's other edits already, so the new label edit takes the
        // same state.
        edit->SetSelected(slot.talkEdit2->IsSelected());
    }
    // Edits built after the rows were drawn have no position yet.
    if (m_keyRowsDrawn)
        RelayOut();
}

// Creates the controls and connects them, but gives them no place or size: OnInitialUpdate and
// PlaceBands do that. What a form lacks stays null, such as the second talk edit, the talk level
// button and the paging buttons in the 32-key form, or the upper key numbers in the 16-key form.
void CKeypanelView::BuildControls()
{
    const QStringList topTitles = {QString(), QStringLiteral("Scroll Enable"), QStringLiteral("Keypanel / Port Settings"),
                                   QStringLiteral("Port Status")};
    const int topIds[] = {2374, 1780, 2375, 2376};
    for (size_t i = 0; i < m_topGroups.size(); ++i)
        m_topGroups[i] = new CZunGroupBox(topTitles[int(i)], this, topIds[i]);

    auto* portLabel = new QLabel(QStringLiteral("Port"), m_topGroups[0]);
    // PlaceBands finds the two caption labels by their object names, so "2377" and "2378" have to
    // match the names used there.
    portLabel->setObjectName(QStringLiteral("2377"));
    m_portEdit = new CNumEdit(m_topGroups[0], kIdPortEdit);
    m_portEdit->setMaxLength(4);
    auto* alphaLabel = new QLabel(QStringLiteral("Alpha"), m_topGroups[0]);
    alphaLabel->setObjectName(QStringLiteral("2378"));
    m_portCombo = new CZunComboBoxEx(m_topGroups[0], kIdPortCombo);
    m_portCombo->SetExtendedUI(true);
    m_descriptionLabel = new QLabel(m_topGroups[0]);
    // A QLabel guesses the format of its text otherwise, and a description that looks like markup
    // would be drawn as such.
    m_descriptionLabel->setTextFormat(Qt::PlainText);

    m_localScrollCheck = new CZunCheckBox(QStringLiteral(" Local"), m_topGroups[1], kIdLocalScroll);
    m_trunkScrollCheck = new CZunCheckBox(QStringLiteral(" Trunk"), m_topGroups[1], kIdTrunkScroll);
    m_programScrollCheck = new CZunCheckBox(QStringLiteral(" Qorvix"), m_topGroups[1], kIdProgramScroll);
    m_panelScrollCheck = new CZunCheckBox(QStringLiteral(" RWS / DMT"), m_topGroups[1], kIdPanelScroll);

    m_panelTypeLabel = new QLabel(QStringLiteral("Panel Type"), m_topGroups[2]);
    m_panelTypeLabel->setTextFormat(Qt::PlainText);
    m_pageCombo = new CZunComboBox(m_topGroups[2], kIdPageCombo);
    m_pageCombo->SetExtendedUI(true);
    m_editButton = new QPushButton(QStringLiteral("Edit..."), m_topGroups[2]);
    m_gainsButton = new CZunODButton(m_topGroups[2], kIdGainsButton, 0);
    m_settingsStrip = new CZBMSettings(m_topGroups[2], kIdSettingsStrip);
    m_settingsStrip->SetAutomatic(true);
    m_statusStrip = new CZBMStatus(m_topGroups[3], kIdStatusStrip);

    m_listenGroup = new CZunGroupBox(QString(), this, kIdListenGroup);
    m_talkGroup = new CZunGroupBox(QString(), this, kIdTalkGroup);
    if (m_form == kForm16Key)
        m_labelGroup = new CZunGroupBox(StringOf(KpStr::KeyLabels).c_str(), this, kIdLabelGroup);
    m_listenLevelButton = new CZunODButton(this, kIdListenLevel, kBitmapLevelButton);
    m_gainsToggle = new CZunODButton(this, kIdGainsToggle, kBitmapGainsToggle);
    if (m_form == kForm16Key) {
        m_talkLevelButton = new CZunODButton(this, kIdTalkLevel, kBitmapLevelButton);
        m_prevKeysButton = new QPushButton(this);
        m_prevKeysButton->setObjectName(QString::number(kIdPrevKeys));
        m_nextKeysButton = new QPushButton(this);
        m_nextKeysButton->setObjectName(QString::number(kIdNextKeys));
        m_prevKeysButton->hide();
        m_nextKeysButton->hide();
        // A panel of more than 16 keys shows its first 16 or its last 16.
        connect(m_prevKeysButton, &QPushButton::clicked, this, [this] { MoveKeyWindow(false); });
        connect(m_nextKeysButton, &QPushButton::clicked, this, [this] { MoveKeyWindow(true); });
    }

    // Key numbers are drawn in the button text colour unless marked red;
    // built in it, they need no second palette when the rows are drawn.
    const ColorRef numberColor = ToColorRef(palette().color(QPalette::ButtonText));
    // Qt's tab order follows the order in which widgets are created, so the order of the lines in
    // this loop is also the order in which Tab walks through a slot.
    for (int s = 0; s < kKeySlots; ++s) {
        Slot& slot = m_slots[size_t(s)];
        slot.listenLamp = new CZunStatic(kLampText, this, kIdListenLamp + s, kLampColor);
        slot.listenLatch = new CZunCheckBox(QString(), this, kIdListenLatch + s);
        slot.listenRestrict = new CZunCheckBox(QString(), this, kIdListenRestrict + s);
        slot.listenEdit = MakeKeyEdit(kIdListenEdit + s, s);
        // Only a first text: with slot 0 it is 1 here and 17 for the upper number, and DrawSlot
        // replaces both with the numbers from the binding.
        slot.keyNumber = new CZunStatic(QString::number(s + 1), this, kIdKeyNumber + s, numberColor);
        slot.talkLamp = new CZunStatic(kLampText, this, kIdTalkLamp + s, kLampColor);
        slot.talkLatch = new CZunCheckBox(QString(), this, kIdTalkLatch + s);
        slot.talkRestrict = new CZunCheckBox(QString(), this, kIdTalkRestrict + s);
        slot.talkEdit = MakeKeyEdit(kIdTalkEdit + s, s);
        if (m_form == kForm16Key) {
            slot.talkEdit2 = MakeKeyEdit(kIdTalkEdit2 + s, s);
        } else {
            slot.upperKeyNumber = new CZunStatic(QString::number(s + 17), this, kIdUpperKeyNumber + s, numberColor);
            slot.upperKeyNumber->setAlignment(Qt::AlignCenter);
        }
        slot.keyNumber->setAlignment(Qt::AlignCenter);
        for (CZunStatic* lamp : {slot.listenLamp, slot.talkLamp})
            lamp->setAlignment(Qt::AlignCenter);
        // The clicked signal comes after the box has changed its state, so OnBoxPressed reads the
        // wanted value from the box itself.
        connect(slot.listenLatch, &QAbstractButton::clicked, this, [this, s] {
            OnBoxPressed(m_slots[size_t(s)].listenLatch, false, s, false);
        });
        connect(slot.listenRestrict, &QAbstractButton::clicked, this, [this, s] {
            OnBoxPressed(m_slots[size_t(s)].listenRestrict, false, s, true);
        });
        connect(slot.talkLatch, &QAbstractButton::clicked, this, [this, s] {
            OnBoxPressed(m_slots[size_t(s)].talkLatch, true, s, false);
        });
        connect(slot.talkRestrict, &QAbstractButton::clicked, this, [this, s] {
            OnBoxPressed(m_slots[size_t(s)].talkRestrict, true, s, true);
        });
    }

    connect(m_portCombo, &CZunComboBoxEx::selEndOk, this, [this](int) {
        // The flag is set while the view itself fills the combo or moves its choice; a signal sent
        // then is not a choice by the operator.
        if (m_filling)
            return;
        const int port = m_portCombo->GetItemValue(m_portCombo->GetCurSel());
        if (port > 0 && port != m_port)
            SelectPort(port);
    });
    // Closing the list without a choice keeps the shown port.
    connect(m_portCombo, &CZunComboBoxEx::closeUp, this, [this](int) {
        if (!m_filling)
            ReselectShownPort();
    });
    // Only a change of its text marks the box typed into: the arrows, Home
    // or a click in it change nothing the refresh or a port change must keep.
    connect(m_portEdit, &QLineEdit::textEdited, this, [this] { m_portEditDirty = true; });
    // Leaving the port edit commits the number typed, as Enter does.
    connect(m_portEdit, &QLineEdit::editingFinished, this, [this] {
        // Posted instead of called, so that a change of port, which may replace the whole view,
        // starts after the line edit has finished its own signal.
        if (m_portEditDirty)
            PostToWidget(this, CtlMsg::FieldEnter, kIdPortEdit, 0);
    });
    // Direct children only: this picks the slots' latch and restrict boxes and leaves out the four
    // scroll boxes, which are children of a group box.
    for (auto* box : findChildren<CZunCheckBox*>(QString(), Qt::FindDirectChildrenOnly))
        box->installEventFilter(this);
    connect(m_listenLevelButton, &QAbstractButton::clicked, this, [this] { PopUpLevelMenu(false); });
    if (m_talkLevelButton)
        connect(m_talkLevelButton, &QAbstractButton::clicked, this, [this] { PopUpLevelMenu(true); });
    connect(m_pageCombo, &CZunComboBox::selEndOk, this, [this](int) {
        if (!m_filling)
            SelectPageEntry(m_pageCombo->currentIndex());
    });
    connect(m_localScrollCheck, &QAbstractButton::clicked, this, [this] { OnScrollBox(kScrollLocal); });
    connect(m_trunkScrollCheck, &QAbstractButton::clicked, this, [this] { OnScrollBox(kScrollTrunk); });
    connect(m_programScrollCheck, &QAbstractButton::clicked, this, [this] { OnScrollBox(kScrollProgram); });
    connect(m_panelScrollCheck, &QAbstractButton::clicked, this, [this] { OnScrollBox(kScrollPanel); });
    connect(m_gainsToggle, &QAbstractButton::clicked, this, [this] { SetGainsDisplay(!m_gainsDisplay); });
    connect(m_gainsButton, &QAbstractButton::clicked, this, [this] { OpenGainsDialog(); });
    connect(m_editButton, &QAbstractButton::clicked, this, [this] { OpenConfigurationSheet(); });
}

// ---------------------------------------------------------------------------
// Start-up and the frame

void CKeypanelView::OnInitialUpdate()
{
    const CIntercom& icom = CIntercom::Current();
    // The context may name a port that the connected intercom does not have. The view then opens
    // on port 1, and page -1 lets FillPageCombo choose the page.
    if (m_port < 1 || m_port > icom.numPorts) {
        m_port = 1;
        m_setupPage = -1;
        Context().item = 1;
        Context().subIndex = -1;
    }
    Context().item = m_port;

    // The key font: fixed pitch and bold, so that alphas line up as on the panel.
    m_keyFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The point size is -1 for a font that was set in pixels; 9 is used then.
    m_keyFont.setPointSize(font().pointSize() > 0 ? font().pointSize() : 9);
    m_keyFont.setBold(true);
    const int alphaLength = KeypanelShared().shownAlphaLength;
    const QFontMetrics metrics(m_keyFont);
    // Room for the widest text, a row of W's, plus 12 pixels. If a W takes 8 pixels, 4 characters
    // need 4 * 8 + 12 = 44 and 8 characters need 76.
    m_minEditWidth = metrics.horizontalAdvance(QString(alphaLength, QLatin1Char('W'))) + 12;
    m_editHeight = metrics.height() + 8;
    // The D and R boxes as wide as their captions need at the view's font
    // (one slot shows the captions, the others the boxes alone).
    int boxWidth = 0;
    for (const int caption : {KpStr::LatchBoxCaption, KpStr::RestrictBoxCaption})
        boxWidth = std::max(boxWidth, m_slots[0].listenLatch->WidthForText(QString::fromStdString(StringOf(caption))));
    // The lamp and the two boxes stand side by side above the edit and must not be wider than it.
    // With boxes of 28 pixels they need 12 + 56 + 2 = 70, which then wins over an edit width of
    // 44.
    m_minEditWidth = std::max(m_minEditWidth, kLampWidth + 2 * boxWidth + 2);
    for (Slot& slot : m_slots)
        for (CKeyAssnEdit* edit : {slot.listenEdit, slot.talkEdit, slot.talkEdit2, slot.labelEdit})
            if (edit)
                FitKeyEdit(edit);
    for (Slot& slot : m_slots)
        for (CZunCheckBox* box : {slot.listenLatch, slot.listenRestrict, slot.talkLatch, slot.talkRestrict})
            box->setFixedSize(boxWidth, std::max(BoxSizeNow() + 4, fontMetrics().height() + 2));

    // The top strip.
    m_settingsStrip->resize(6 * 20, 20);
    m_settingsStrip->SetupGrid();
    m_statusStrip->resize(5 * 20, 3 * 20);
    m_statusStrip->SetupGrid();

    // Under the layout-kind flag the trunk scroll is the local one by another name.
    if (icom.isVirn && !icom.HasCapability(47)) {
        m_trunkScrollCheck->hide();
        m_trunkScrollCheck->setEnabled(false);
        m_programScrollCheck->hide();
        m_programScrollCheck->setEnabled(false);
        m_localScrollCheck->setText(QStringLiteral(" Enabled"));
    }
    CZunFormView::OnInitialUpdate();
    AddViewMenuItems();
    // Filled before ShowPort, which looks up the shown port among the combo's items.
    FillPortCombo();
    SetBandCaptions();
    if (!icom.HasCapability(KpCapability::Volumes))
        m_gainsButton->hide();
    RequestPanelData();
    // A result of 1 means that the rows were not drawn, because the host is busy or a new view is
    // on its way. m_initialized then stays false, and OnUpdate passes this view over.
    if (ShowPort() == 1)
        return;
    m_initialized = true;
    RelayOut();
    m_host->PostCommand(kCmdFocusMainControl);
}

void CKeypanelView::OnUpdate(int hint, int hintObject)
{
    // Only a fully started view that the frame shows at the moment follows the document.
    if (!m_initialized || !CurrentListViewFrame().IsActiveView(this) || hint == 4)
        return;
    if (hint == kHintDocumentRebuilt) {
        Context().item = 1;
        // With wParam 1 the port is loaded again even if port 1 is the one already shown, because
        // everything read from the old document is out of date.
        OnPrivateMessage(KeypanelMsg::ShowRequestedPort, 1, 0);
        ShowPortChangedMark();
    }
    FillPortCombo();
    if (hint == 1 && !m_host->IsBusy()) {
        if (hintObject == 1 || hintObject == 2) {
            // If the context still names the shown port, the message does nothing and returns 0,
            // and the lighter refresh below does the work. Another port is loaded in full. On any
            // other result the rows were not drawn, so nothing more is done here.
            if (OnPrivateMessage(KeypanelMsg::ShowRequestedPort, Context().item != m_port, 1) != 0)
                return;
            // A page of -1 in the context names no page, so the shown one stays.
            if (Context().subIndex >= 0)
                m_setupPage = Context().subIndex;
            ShowPortScrollFlags();
            if (RefreshKeyRows(true) == 1)
                return;
            CheckPanelTypeChange();
            ShowPortChangedMark();
        } else {
            OnPrivateMessage(KeypanelMsg::ShowRequestedPort, 1, 1);
            update();
        }
    } else if (hint == 3) {
        update();
    }
}

void CKeypanelView::OnUpdate(DocumentObserver*, int hint, int hintObject) { OnUpdate(hint, hintObject); }

CContext* CKeypanelView::GetViewContext() { return &Context(); }

void CKeypanelView::FocusMainControl()
{
    if (CurrentAlphaPreferences().AlphaSortMode == 3)
        m_portEdit->setFocus();
    else
        m_portCombo->setFocus();
}

void CKeypanelView::FocusSecondaryControl()
{
    const Slot& first = m_slots[0];
    // The talk band can be hidden for the shown panel; the listen edit takes the focus then.
    if (first.talkEdit->isVisible())
        first.talkEdit->setFocus();
    else
        first.listenEdit->setFocus();
}

bool CKeypanelView::ClaimsCommand(int commandId) const
{
    // Commands with a case of their own in OnCommand are claimed here too, so a new case there
    // needs its counterpart in this list.
    return IsNavigationCommand(commandId) || commandId == kCmdPressLatchBox || commandId == kCmdKeyOn || commandId == kCmdKeyOff ||
           commandId == kIdGainsButton || commandId == kIdEditButton ||
           commandId == kCmdChooseAssignment ||
           CZunFormView::ClaimsCommand(commandId);
}

bool CKeypanelView::OnCommand(int commandId)
{
    // Showing another listen level keeps the selected block; every other
    // command starts without one.
    if (!IsListenLevelCommand(commandId))
        ClearBlockSelection();
    switch (commandId) {
    case kCmdPressLatchBox:
        if (CKeyAssnEdit* edit = FocusedKeyEdit())
            edit->PressBox(false);
        return true;
    case kCmdKeyOn:
    case kCmdKeyOff:
        SetFocusedKeyState(commandId == kCmdKeyOn);
        return true;
    case kIdGainsButton: OpenGainsDialog(); return true;
    case kIdEditButton: OpenConfigurationSheet(); return true;
    case kCmdChooseAssignment:
        ChooseFocusedKeyAssignment();
        return true;
    default:
        if (IsNavigationCommand(commandId))
            return OnNavigationCommand(commandId);
        if (IsPrintCommand(commandId))
            return OnPrintCommand(commandId);
        return CZunFormView::OnCommand(commandId);
    }
}

intptr_t CKeypanelView::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == Msg::CommitEdit)
        ClearBlockSelection();
    // A half-typed key entry is committed before a paste lands on its key;
    // a refused one leaves the paste undone.
    if ((msg == Msg::Paste || msg == Msg::PasteSpecial) && wParam != 0 && !CommitFocusedKeyEdit())
        return 0;
    switch (msg) {
    case KeypanelMsg::ShowRequestedPort: {
        int requested = Context().item;
        if (requested < 1 || requested > CIntercom::Current().numPorts)
            requested = 1;
        // A wParam other than 0 forces the reload of a port that is already shown.
        if (requested == m_port && wParam == 0)
            return 0;
        // The view mode, the levels and the key window stay as they are.
        if (requested != m_port)
            KeyLabelLimitWarningEnabled = 1;
        // The new port opens on its main panel's page, not the old port's.
        Context().item = requested;
        Context().subIndex = -1;
        m_port = requested;
        m_setupPage = -1;
        m_portEdit->setText(QString::number(m_port));
        m_portEditDirty = false;
        ShowPortChangedMark();
        // A non-zero lParam permits the IFB warning for this load; ShowPort clears the permission
        // before it shows the warning.
        m_warnIfbBus = lParam != 0;
        RequestPanelData();
        return ShowPort();
    }
    case KeypanelMsg::ReloadItem:
        if (ShowPort() == 0)
            ShowPortChangedMark();
        return 0;
    case KeypanelMsg::AssignmentCommitted:
        OnAssignmentCommitted(KeyEditOfParam(lParam));
        return 0;
    case KeyEditMsg::Arrow:
        OnArrow(int(wParam), KeyEditOfParam(lParam));
        return 0;
    case CtlMsg::FieldEnter:
        // Only while this view is the frame's current one: a focus loss
        // while another view is being shown commits nothing.
        if (int(wParam) == kIdPortEdit && QApplication::activeWindow() && !m_host->IsBusy() &&
            CurrentListViewFrame().CurrentViewKind() == kKeypanelViewKind)
            OnPortFieldEnter();
        return 0;
    case CtlMsg::FieldEscape:
        if (int(wParam) == kIdPortEdit) {
            m_portEdit->setText(QString::number(m_port));
            m_portEditDirty = false;
            m_portEdit->selectAll();
        }
        return 0;
    case ListViewMsg::kCancelChanges: return CancelPortChanges();
    case ListViewMsg::kHasChanges: return IsPortChanged(m_port) ? 1 : 0;
    case Msg::Refresh: OnRefreshNotification(wParam); return 0;
    case AssnEditMsg::CompleteDragBlock:
        // wParam carries the edit and lParam the address of the drag data, so the sender's array
        // has to live until this call returns.
        CompleteDragBlock(KeyEditOfParam(intptr_t(wParam)), reinterpret_cast<std::array<uint8_t, kKeyDragDataSize>*>(lParam));
        return 1;
    case CtlMsg::Command: return OnCommand(int(wParam)) ? 1 : 0;
    case KeypanelMsg::GainsDisplayOff:
        if (m_gainsDisplay)
            SetGainsDisplay(false);
        return 0;
    case KeypanelMsg::OpenGainsDialog: OpenGainsDialog(); return 0;
    default: return CZunFormView::OnPrivateMessage(msg, wParam, lParam);
    }
}

void CKeypanelView::timerEvent(QTimerEvent* event)
{
    // Other timers may arrive in the same handler and belong to the base class.
    if (event->timerId() != m_timerId) {
        CZunFormView::timerEvent(event);
        return;
    }
    ++m_timerTicks;
    OnRefreshTick();
}

// ---------------------------------------------------------------------------
// The shown port

void CKeypanelView::SelectPort(int port)
{
    if (port < 1 || port > CIntercom::Current().numPorts)
        return;
    // Choosing the shown port again asks for its data and redraws it, without a history entry and
    // without leaving the page.
    if (port == m_port) {
        RequestPanelData();
        ShowPort();
        return;
    }
    // Every road to another port ends here: Go Back returns to the old
    // place, and the new port opens on its main panel's page with its
    // latest data asked for at once.
    CurrentListViewFrame().PushHistory(*GetViewContext());
    Context().item = port;
    Context().subIndex = -1;
    m_setupPage = -1;
    m_port = port;
    m_portEdit->setText(QString::number(m_port));
    ShowPortChangedMark();
    // Permits one IFB warning for this choice of port. It has to be set before ShowPort, which
    // tests it.
    m_warnIfbBus = true;
    KeyLabelLimitWarningEnabled = 1;
    RequestPanelData();
    ShowPort();
}

void CKeypanelView::ReselectShownPort()
{
    const int index = m_portCombo->FindItemByValue(m_port);
    if (index < 0 || m_portCombo->GetCurSel() == index)
        return;
    // Moving the choice back must not be taken for a new choice of port.
    m_filling = true;
    m_portCombo->SetCurSel(index);
    m_filling = false;
    m_portCombo->update();
}

void CKeypanelView::SelectPageEntry(int index)
{
    if (index < 0 || index >= m_pageCombo->count())
        return;
    // An item's value holds the panel position in its upper 16 bits and the setup page in its
    // lower 16. So 0x0002000A is position 2 with page 10. An entry without a position counts as
    // position 0.
    const uint32_t data = uint32_t(m_pageCombo->ItemValue(index));
    m_position = int(data >> 16) == kNoPanelPosition ? 0 : int(data >> 16);
    m_setupPage = int(data & 0xFFFF);
    Context().subIndex = m_setupPage;
    m_pageComboIndex = index;
    // Another panel or page starts with its first keys, whatever part of the old one was shown.
    m_keyOffset = 0;
    RefreshKeyRows(false);
    CheckPanelTypeChange();
}

bool CKeypanelView::IsPortRestricted() const
{
    // Port 0 is no port and is never looked up in the restriction table.
    return m_port != 0 &&
           CurrentRights().IsItemRestrictedInTable(m_port, ResourceTypeToRestrictionTable(ItemKind::Port));
}

void CKeypanelView::ShowPortScrollFlags()
{
    const CIntercom& icom = CIntercom::Current();
    CItemSpec spec;
    spec.kind = ItemKind::Port;
    spec.number = m_port;
    const std::pair<CZunCheckBox*, int> boxes[] = {{m_localScrollCheck, kScrollLocal},
                                                   {m_trunkScrollCheck, kScrollTrunk},
                                                   {m_programScrollCheck, kScrollProgram},
                                                   {m_panelScrollCheck, kScrollPanel}};
    for (const auto& [box, bit] : boxes) {
        // The box shows the opposite of the stored bit: a set bit stops the scrolling and leaves
        // the box unchecked.
        box->SetCheck(m_doc.IsScrollFlagSet(spec, bit) ? 0 : 1);
        box->SetModified(m_doc.IsScrollFlagChanged(spec, bit) != 0);
    }
    std::string description;
    // Port 0 gets blanks and a number above the port count gets question marks, 24 characters in
    // both cases. Only a port in range is looked up in the document.
    if (m_port == 0) {
        description.assign(24, ' ');
    } else if (m_port > icom.numPorts) {
        description.assign(24, '?');
    } else {
        CSystemDesc desc;
        m_doc.GetItemDescription(ItemKind::Port, m_port, desc);
        description = DisplayCodePageText(desc.GetText());
    }
    m_descriptionLabel->setText(QString::fromStdString(description));
}

// Brings everything on the form in line with m_port: scroll boxes, port edit, key rows, marks and
// status strips. Returns 1 if RefreshKeyRows did not draw, in which case the rest is skipped and
// the caller should stop as well; otherwise returns 0.
int CKeypanelView::ShowPort()
{
    const CIntercom& icom = CIntercom::Current();
    const bool trunking = CurrentAlphaPreferences().EnableTrunkingSupport &&
                          (!icom.isVirn || icom.HasCapability(47));
    m_trunkScrollCheck->setEnabled(trunking);
    m_programScrollCheck->setEnabled(trunking);
    // The description may change under the view (a connect reads the
    // intercom's capabilities), so the box follows it both ways.
    const bool panelLists = icom.HasCapability(40);
    m_panelScrollCheck->setVisible(panelLists);
    m_panelScrollCheck->setEnabled(panelLists);
    ShowPortScrollFlags();
    // A number the operator is typing stays until Enter, Escape or leaving
    // the box settles it: the refresh shows the port only in an untouched box.
    if (!m_portEditDirty)
        m_portEdit->setText(QString::number(m_port));
    // The live status is indexed by the port number itself and not by port - 1, which is why the
    // test uses <=. The entry's lock is held while its status is read.
    if (CurrentListViewFrame().AppMode() == kAppModeOnline && m_port <= m_doc.m_liveStatusCount) {
        LiveStatusEntry& entry = m_doc.m_liveStatus[size_t(m_port)];
        std::lock_guard guard(entry.lock);
        m_portEdit->SetMarked(true);
        m_portEdit->SetMarkKind((entry.status & 0x80) != 0);
    } else {
        m_portEdit->SetMarked(false);
    }
    if (RefreshKeyRows(true) == 1)
        return 1;
    ShowPortChangedMark();
    m_gainsButton->setVisible(icom.HasCapability(KpCapability::Volumes));
    m_gainsButton->setEnabled(icom.HasCapability(KpCapability::Volumes));

    bool ifbBus = false;
    const int ifbs = m_doc.GetItemCount(ItemKind::IFB, 0);
    // The search ends at the first IFB whose port is the shown one; one is enough for the status
    // strip and the warning.
    for (int ifb = 1; ifb <= ifbs && !ifbBus; ++ifb)
        ifbBus = m_doc.GetIFBPort(ifb) == m_port;
    m_ifbBus = ifbBus;
    ShowPortStatus();
    static bool warningOpen = false;
    // While the warning is open, another refresh may come through here. The static flag, shared by
    // all views of this class, keeps a second warning from opening over the first, and clearing
    // m_warnIfbBus beforehand makes one port choice warn once.
    if (ifbBus && m_warnIfbBus && CurrentPreferences().general.WarnOnEditIFBOutput && !warningOpen) {
        m_warnIfbBus = false;
        if (WarningRunner()) {
            warningOpen = true;
            WarningRunner()(this, m_port);
            warningOpen = false;
        }
    }
    CheckPanelTypeChange();
    const int index = m_portCombo->FindItemByValue(m_port);
    if (index >= 0) {
        m_portCombo->SetItemMark(index, m_portEdit->IsChanged());
        // An open list is left alone, so that a refresh does not move the choice while the
        // operator is looking through it.
        if (!m_portCombo->view()->isVisible() && m_portCombo->GetCurSel() != index) {
            m_filling = true;
            m_portCombo->SetCurSel(index);
            m_filling = false;
        }
    }
    return 0;
}

// Lays the view out again if the view mode changed, or if the panel type changed while the view
// goes by panel type. In the page view a new type alone changes nothing. The values are remembered
// even before the view has started, so a change seen during start-up does not cause a second
// layout later.
void CKeypanelView::CheckPanelTypeChange()
{
    const int type = PanelTypeAt(m_position);
    const int byType = m_viewByPanelType ? 1 : 0;
    const bool relayout = byType != m_lastViewByPanelType || (m_viewByPanelType && type != m_lastPanelType);
    m_lastPanelType = type;
    m_lastViewByPanelType = byType;
    if (relayout && m_initialized)
        RelayOut();
}

bool CKeypanelView::IsPortChanged(int port) const
{
    auto changed = [&](int kind) {
        CItemSpec spec;
        spec.kind = kind;
        spec.number = port;
        return m_doc.IsItemModified(spec, 0) != 0;
    };
    // A port counts as changed if its own record or its keypanel is. The panel type is asked only
    // of an intercom that has that capability.
    return changed(ItemKind::Port) || changed(ItemKind::Keypanel) ||
           (CIntercom::Current().HasCapability(KpCapability::KeypanelTypeInfo) &&
            changed(ItemKind::KeypanelType));
}

void CKeypanelView::ShowPortChangedMark()
{
    bool changed = IsPortChanged(m_port);
    // Vox changes count for the shown port only: IsPortChanged leaves them out, and so do the
    // combo marks made from it.
    if (!changed && CIntercom::Current().HasCapability(83))
        changed = m_doc.IsVoxModified(m_port) != 0;
    m_portEdit->SetChanged(changed);
    const int index = m_portCombo->FindItemByValue(m_port);
    if (index >= 0)
        m_portCombo->SetItemMark(index, changed);
}

void CKeypanelView::MarkPortComboItems()
{
    // Without active restrictions no item is greyed, and the table is not asked.
    const bool restrictions = CurrentRights().IsEnabled();
    const int table = ResourceTypeToRestrictionTable(ItemKind::Port);
    for (int i = 0; i < m_portCombo->count(); ++i) {
        const int port = m_portCombo->GetItemValue(i);
        m_portCombo->SetItemMark(i, IsPortChanged(port));
        m_portCombo->SetItemGrayed(i, restrictions && !CurrentRights().IsItemAllowed(port, table));
    }
}

void CKeypanelView::FillPortCombo()
{
    m_filling = true;
    PortRowsSink sink;
    m_doc.FillItemList(ItemKind::Port, sink, CIntercom::Current().GetAlphaSize());
    // The same rows with the shown port among them: only the marks below
    // can differ, so the list and its choice stay as they are.
    int index = m_portCombo->HoldsEntries(sink.rows) ? m_portCombo->FindItemByValue(m_port) : -1;
    if (index < 0) {
        // Painting is off while the rows are replaced, so the combo is not redrawn for each row.
        m_portCombo->setUpdatesEnabled(false);
        m_portCombo->ResetContent();
        for (const auto& [position, text] : sink.rows)
            m_portCombo->AddItem(position, QString::fromStdString(text));
        m_portCombo->setUpdatesEnabled(true);
        index = m_portCombo->FindItemByValue(m_port);
    }
    MarkPortComboItems();
    if (index >= 0) {
        // MarkPortComboItems has just marked this item by IsPortChanged alone. The port edit's
        // mark may also stand for a vox change, so it is put back here.
        m_portCombo->SetItemMark(index, m_portEdit->IsChanged());
        m_portCombo->SetCurSel(index);
    }
    m_filling = false;
}

void CKeypanelView::FillPageCombo()
{
    // Clearing the combo under an open list would take the choice away from the operator. The page
    // and the position then stay as they are until a later refresh.
    if (m_pageCombo->view()->isVisible())
        return;
    const CKeypanel* keypanel = m_doc.m_keypanels.Get(m_port);
    // Without keypanel data the first position gets page 0 and the other three get none.
    std::array<int, 4> types{}, pages{0, kNoSetupPage, kNoSetupPage, kNoSetupPage};
    for (int p = 0; p < kPanelPositionCount; ++p) {
        types[size_t(p)] = m_doc.GetKeypanelType(m_port, p);
        if (keypanel)
            pages[size_t(p)] = keypanel->pageMap[size_t(p)];
    }
    const PageChoice choice =
        BuildPageChoice(m_viewByPanelType, types, pages, CIntercom::Current().pagesPerPort, m_setupPage);
    m_filling = true;
    m_pageCombo->clear();
    for (const PageChoiceEntry& entry : choice.entries)
        m_pageCombo->AddItem(QString::fromStdString(entry.text), int(entry.data));
    m_position = choice.position == kNoPanelPosition ? 0 : choice.position;
    // A page of -1 means that none was chosen since the port changed, and a page that the choice
    // does not offer is replaced too. The context gets the same value, so that history and a
    // recreated view agree with what is shown.
    if (m_setupPage == -1 || m_setupPage != choice.setupPage) {
        m_setupPage = choice.setupPage;
        Context().subIndex = m_setupPage;
    }
    m_pageComboIndex = choice.selected;
    if (m_pageComboIndex >= 0 && m_pageComboIndex < m_pageCombo->count())
        m_pageCombo->setCurrentIndex(m_pageComboIndex);
    m_filling = false;
    ShowPanelSettings();
}

// ---------------------------------------------------------------------------
// Form, alpha length and bands

int CKeypanelView::PanelTypeAt(int position) const
{
    // Type 0 stands for an unknown panel: it is the answer for an intercom that does not report
    // types and for a position outside the range.
    if (!CIntercom::Current().HasCapability(KpCapability::KeypanelTypeInfo) || position < 0 ||
        position >= kPanelPositionCount)
        return 0;
    return m_doc.GetKeypanelType(m_port, position);
}

void CKeypanelView::UpdateViewByPanelType()
{
    m_viewByPanelType = IsPortViewedByPanelType(m_doc, m_port, CIntercom::Current());
}

// Works out the form and the alpha length for the shown port and stores them in the shared state.
// Returns true if this view no longer fits them; the caller then has it recreated, and the new
// view reads the stored values in its constructor.
bool CKeypanelView::ChooseLayout()
{
    const CIntercom& icom = CIntercom::Current();
    int mainType = 0;
    // A type set by the user wins over the reported one, and 0 means not set. User type 0 with
    // reported type 66 gives 66, while user type 70 with reported type 66 gives 70.
    if (const CKeypanelConfiguration* configuration = m_doc.m_panelConfigurations.Get(m_port))
        mainType = configuration->userType[0] != 0 ? configuration->userType[0] : configuration->reportedType[0];
    KeypanelViewShared& shared = KeypanelShared();
    bool changed = false;
    const bool wants32 = ChooseKeypanelForm(m_viewByPanelType, mainType) == kForm32Key;
    if (wants32 != shared.layoutIs32Key) {
        shared.layoutIs32Key = wants32;
        changed = true;
    }
    const int alphaLength = ChooseShownAlphaLength(mainType, icom);
    // A new alpha length asks for a new view as well, because the width of the edits is measured
    // from it in OnInitialUpdate.
    if (alphaLength != shared.shownAlphaLength) {
        shared.shownAlphaLength = alphaLength;
        changed = true;
    }
    // A view built for the other form follows the shared state too.
    return changed || (shared.layoutIs32Key ? kForm32Key : kForm16Key) != m_form;
}

void CKeypanelView::SetBandCaptions()
{
    const CIntercom& icom = CIntercom::Current();
    if (m_form == kForm16Key) {
        // Levels count from 0 inside and from 1 in captions, and the talk band shows two at a
        // time: m_talkLevel 2 is captioned with 3 and 4. With two levels or fewer there is nothing
        // to tell apart, so the plain caption is used.
        m_talkGroup->setTitle(icom.talkLevels > 2
                                  ? QString::fromStdString(FormatText(StringOf(KpStr::TalkKeysLevels),
                                                                      {std::to_string(m_talkLevel + 1),
                                                                       std::to_string(m_talkLevel + 2)}))
                                  : QString::fromStdString(StringOf(KpStr::TalkKeys)));
    } else {
        m_talkGroup->setTitle(QString());
    }
    std::string listen;
    // In the 32-key form the upper band can stand for labels, talk or listen keys. Labels are
    // tested first and so win if both switches are on.
    if (m_form == kForm32Key && m_compactShowsLabels)
        listen = StringOf(KpStr::KeyLabels);
    else if (m_form == kForm32Key && m_compactShowsTalk)
        listen = FormatText(StringOf(KpStr::TalkKeysLevel), {std::to_string(m_talkLevel + 1)});
    else if (icom.listenLevels < 2)
        listen = StringOf(KpStr::ListenKeys);
    else
        listen = FormatText(StringOf(KpStr::ListenKeysLevel), {std::to_string(m_listenLevel + 1)});
    m_listenGroup->setTitle(QString::fromStdString(listen));
}

// ---------------------------------------------------------------------------
// The key slots

void CKeypanelView::ApplyBinding(CKeyAssnEdit* edit, const KeyEditBinding& binding)
{
    // Takes null for an edit that the form lacks or that is not built yet. It has to run before
    // DrawKeyEdit and HoldsBandRight, which read the fields set here.
    if (!edit)
        return;
    edit->port = m_port;
    edit->setupPage = binding.setupPage;
    edit->key = binding.key;
    edit->talk = binding.talk;
    edit->level = binding.level;
    edit->stateBit = binding.stateBit;
    edit->labelMode = binding.labelMode;
    edit->alphaLength = KeypanelShared().shownAlphaLength;
}

// Draws all key slots anew from the document. Returns 1 without drawing if the host is busy or if
// the port needs another form or alpha length, and 0 once the rows are drawn. The order matters:
// the view mode decides the form, and the page combo settles the page and position from which the
// panel type, the key range and the bindings follow.
int CKeypanelView::RefreshKeyRows(bool fillPageCombo)
{
    if (m_host->IsBusy())
        return 1;
    UpdateViewByPanelType();
    if (ChooseLayout()) {
        // The host replaces this view, so nothing of it is used after the call.
        m_host->RecreateView();
        return 1;
    }
    // Comes before the panel type is read, because filling the combo may change m_position and
    // m_setupPage.
    if (fillPageCombo)
        FillPageCombo();
    const CIntercom& icom = CIntercom::Current();
    const int t = PanelTypeAt(m_position);
    m_panelType = t;
    const PanelKeyRange range = PanelKeyRangeOf(t, m_viewByPanelType, m_keyOffset);
    m_keyCount = range.keyCount;
    // The range may correct the offset, for instance when the shown panel has fewer keys than the
    // last one; the corrected value is kept for the next drawing.
    m_keyOffset = range.keyOffset;
    m_prevWanted = range.prevWanted;
    m_nextWanted = range.nextWanted;
    // Both switches are dropped for types 64 to 99, whose level button is hidden further down in
    // the 32-key form. The captions follow at once because they depend on the switches.
    if (InRange(t, 64, 99)) {
        m_compactShowsTalk = false;
        m_compactShowsLabels = false;
        SetBandCaptions();
    }

    KeySlotView view;
    view.form = m_form;
    view.viewByPanelType = m_viewByPanelType;
    view.panelType = t;
    view.position = m_position;
    // A page not chosen yet is handed over as kNoSetupPage, the value that stands for no page in
    // the bindings.
    view.setupPage = m_setupPage < 0 ? kNoSetupPage : m_setupPage;
    if (const CKeypanel* keypanel = m_doc.m_keypanels.Get(m_port))
        for (int p = 0; p < kPanelPositionCount; ++p)
            view.pageMap[size_t(p)] = keypanel->pageMap[size_t(p)];
    view.keyOffset = m_keyOffset;
    view.talkLevel = m_talkLevel;
    view.talkLevels = CIntercom::Current().talkLevels;
    view.listenLevel = m_listenLevel;
    view.compactShowsTalk = m_compactShowsTalk;
    view.compactShowsLabels = m_compactShowsLabels;
    // The bindings are kept because they are needed after the drawing: OnBoxPressed finds the keys
    // of a slot in them. They must also be ready before EnsureLabelEdits runs, which binds new
    // label edits from them.
    m_bindings = BindKeySlots(view);

    const bool portRestricted = IsPortRestricted();
    // A missing right or a restricted port makes a scroll box read-only, not disabled, so its
    // state can still be seen; OnScrollBox tests the same flag before it changes anything.
    const bool scrollLocked[] = {portRestricted || !RightHeld(Right::LocalScroll),
                                 portRestricted || !RightHeld(Right::TrunkScroll),
                                 portRestricted || !RightHeld(Right::ProgramScroll),
                                 portRestricted || !RightHeld(Right::PanelScroll)};
    m_localScrollCheck->SetReadOnly(scrollLocked[0]);
    m_trunkScrollCheck->SetReadOnly(scrollLocked[1]);
    m_programScrollCheck->SetReadOnly(scrollLocked[2]);
    m_panelScrollCheck->SetReadOnly(scrollLocked[3]);

    // Painting is off while slots change their contents and places. No return may stand before the
    // matching call that turns it on again, or the view would stay frozen.
    setUpdatesEnabled(false);
    // Only a port that shows key labels needs the label edits.
    if (m_doc.IsKeyLabelEnabled(m_port))
        EnsureLabelEdits();
    for (int s = 0; s < kKeySlots; ++s)
        DrawSlot(s, t, range, m_bindings[size_t(s)], portRestricted);
    m_keyRowsDrawn = true;

    // The caption slot carries the "D" and "R" texts.
    const int captionSlot = m_viewByPanelType ? std::clamp(range.first, 0, kKeySlots - 1) : 0;
    // By panel type the first slots can be hidden, so the captions go to the first slot of the
    // range, limited to the slots there are. They are moved only if that slot changed.
    if (captionSlot != m_captionSlot) {
        // The slot is negative until the first drawing; there are no old captions to remove then.
        if (m_captionSlot >= 0) {
            const Slot& old = m_slots[size_t(m_captionSlot)];
            for (CZunCheckBox* box : {old.listenLatch, old.listenRestrict, old.talkLatch, old.talkRestrict})
                box->setText(QString());
        }
        const Slot& now = m_slots[size_t(captionSlot)];
        now.listenLatch->setText(QString::fromStdString(StringOf(KpStr::LatchBoxCaption)));
        now.talkLatch->setText(QString::fromStdString(StringOf(KpStr::LatchBoxCaption)));
        now.listenRestrict->setText(QString::fromStdString(StringOf(KpStr::RestrictBoxCaption)));
        now.talkRestrict->setText(QString::fromStdString(StringOf(KpStr::RestrictBoxCaption)));
        m_captionSlot = captionSlot;
    }

    // Level buttons.
    const bool listenShown = std::any_of(m_slotShown[0].begin(), m_slotShown[0].end(), [](bool b) { return b; });
    const bool talkShown = std::any_of(m_slotShown[1].begin(), m_slotShown[1].end(), [](bool b) { return b; });
    // The 32-key form has a single level button, which goes by the panel type: for types 64 to 99
    // it and the gains toggle are hidden.
    if (m_form == kForm32Key) {
        SetVisible(m_listenLevelButton, !InRange(t, 64, 99));
        m_listenLevelButton->setEnabled(!InRange(t, 64, 99));
        SetVisible(m_gainsToggle, !InRange(t, 64, 99));
    } else {
        // The talk band shows two levels at once, so a choice makes sense only from three levels
        // on; the listen band shows one and needs the button from two on.
        SetVisible(m_talkLevelButton, icom.talkLevels > 2 && talkShown);
        SetVisible(m_listenLevelButton, icom.listenLevels > 1 && listenShown);
        SetVisible(m_gainsToggle, listenShown);
    }
    m_panelTypeLabel->setText(icom.HasCapability(KpCapability::KeypanelTypeInfo)
                                  ? QString::fromStdString(m_doc.FormatKeypanelType(m_port, m_position))
                                  : QString());
    RelayOut();
    setUpdatesEnabled(true);

    // Focus never stays on a control that was hidden or disabled.
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus) &&
                                                      (!focus->isVisible() || !focus->isEnabled()))
        focusNextChild();
    // A half-typed entry is not selected, because the next keystroke would replace it.
    if (auto* edit = qobject_cast<CKeyAssnEdit*>(QApplication::focusWidget());
        edit && edit->parentWidget() == this && !m_gainsDisplay && !edit->IsTypingPending())
        edit->selectAll();
    // Comes last because drawing the slots has put the assignments' text into the edits; with the
    // gains display on, the gains are written over it.
    ShowAllKeyGains();
    return 0;
}

void CKeypanelView::DrawSlot(int s, int t, const PanelKeyRange& range, const SlotBinding& binding,
                             bool portRestricted)
{
    const CIntercom& icom = CIntercom::Current();
    Slot& slot = m_slots[size_t(s)];
    const bool labelsEnabled = m_doc.IsKeyLabelEnabled(m_port) != 0;
    // Two questions are kept apart here: which bands of the slot are visible, and which of them
    // have a key behind them. A visible side without a key is drawn with dashes and disabled.
    const SlotBands shown = ShownBands(s, range, m_viewByPanelType, t, labelsEnabled, m_form);
    const SlotBands bound = BoundSides(s, shown, binding, m_viewByPanelType, t, m_keyCount);
    const bool compactLabels = m_form == kForm32Key && m_compactShowsLabels;

    // Bound before anything is drawn, since the locks and texts below are worked out from the
    // edits' own fields.
    ApplyBinding(slot.listenEdit, binding.listen);
    ApplyBinding(slot.talkEdit, binding.talk);
    ApplyBinding(slot.talkEdit2, binding.talk2);
    ApplyBinding(slot.labelEdit, binding.label);

    // Rights.
    const bool latchRight = RightHeld(Right::Latch), restrictRight = RightHeld(Right::Restrict);
    const bool talkRight = RightHeld(Right::Talk), listenRight = RightHeld(Right::Listen);

    const int last = range.last;
    const bool reservedListen =
        IsReservedKey(s, last, t, false, m_viewByPanelType, m_position, icom.numCWWs);
    const bool reservedTalk = IsReservedKey(s, last, t, true, m_viewByPanelType, m_position, icom.numCWWs);

    // Visibility of the bands of this slot.
    const bool showLabel = shown.label && m_form == kForm16Key;
    m_slotShown[0][size_t(s)] = shown.listen;
    m_slotShown[1][size_t(s)] = shown.talk;
    m_slotShown[2][size_t(s)] = showLabel;
    for (QWidget* w : {static_cast<QWidget*>(slot.listenLamp), static_cast<QWidget*>(slot.listenLatch),
                       static_cast<QWidget*>(slot.listenRestrict), static_cast<QWidget*>(slot.listenEdit)})
        SetVisible(w, shown.listen);
    for (QWidget* w : {static_cast<QWidget*>(slot.talkLamp), static_cast<QWidget*>(slot.talkLatch),
                       static_cast<QWidget*>(slot.talkRestrict), static_cast<QWidget*>(slot.talkEdit),
                       static_cast<QWidget*>(slot.talkEdit2)})
        SetVisible(w, shown.talk);
    SetVisible(slot.labelEdit, showLabel);
    SetVisible(slot.keyNumber, shown.listen || shown.talk);
    SetVisible(slot.upperKeyNumber, shown.listen);

    // Key numbers, reserved key names and the paging buttons.
    slot.numberText = std::to_string(binding.keyNumber);
    slot.upperNumberText = std::to_string(binding.upperKeyNumber);
    // A reserved key shows a name instead of its number. The name depends on the panel type and on
    // the port's headset status, and in the 32-key form the last slot gets a name on its upper
    // number too.
    if (reservedTalk) {
        const bool headset = m_doc.m_portStatusBits.GetAt(m_port - 1) != 0;
        slot.numberText = StringOf(ReservedKeyNameId(t, headset));
        if (m_form == kForm32Key && s == last)
            slot.upperNumberText = StringOf(UpperReservedKeyNameId(t, headset));
    }
    QString numberText = QString::fromStdString(slot.numberText);
    // The paging buttons stand on the same place as the key numbers of the first and the last
    // slot. The number is hidden here after the general SetVisible above, which would bring it
    // back.
    if (m_form == kForm16Key && s == 0) {
        SetVisible(m_prevKeysButton, m_prevWanted && shown.talk);
        // The button's text is made from the number of the slot it covers, so the operator still
        // sees where the shown keys begin.
        m_prevKeysButton->setText(QString::fromStdString(PrevKeysText(slot.numberText)));
        if (m_prevWanted)
            slot.keyNumber->hide();
    }
    if (m_form == kForm16Key && s == kKeySlots - 1) {
        SetVisible(m_nextKeysButton, m_nextWanted && shown.talk);
        m_nextKeysButton->setText(QString::fromStdString(NextKeysText(slot.numberText)));
        if (m_nextWanted)
            slot.keyNumber->hide();
    }
    slot.keyNumber->setText(numberText);
    slot.keyNumber->setEnabled(binding.numberEnabled);
    if (slot.upperKeyNumber) {
        slot.upperKeyNumber->setText(QString::fromStdString(slot.upperNumberText));
        slot.upperKeyNumber->SetForeColor(ToColorRef(palette().color(QPalette::ButtonText)));
    }
    // Red numbers exist in the 16-key form only, and the test goes by the listen side of the key,
    // so an unbound listen side leaves the number in the normal colour.
    const bool red = m_form == kForm16Key && binding.listen.IsBound() &&
                     IsKeyNumberMarked(m_doc, m_port, binding.listen.setupPage, binding.listen.key, t,
                                       m_viewByPanelType, icom.GetAlphaSize());
    slot.keyNumber->SetForeColor(red ? kRedNumber : ToColorRef(palette().color(QPalette::ButtonText)));

    // Contents and looks of the edits.
    auto drawEdit = [&](CKeyAssnEdit* edit, bool editBound, bool readOnly, bool twoColour) {
        if (edit)
            DrawKeyEdit(edit, editBound, readOnly, twoColour, !HoldsBandRight(*edit) || portRestricted);
    };
    // Whether an upper level may be edited depends on the level below it: for level 2 the
    // assignment on level 1 is fetched. Level 0 has nothing below, and an empty assignment stands
    // in for it.
    auto lowerLevel = [&](const KeyEditBinding& b) {
        return b.level > 0 ? m_doc.GetPortKeyAssn(m_port, b.talk, b.setupPage, b.key, b.level - 1) : KeyAssn::Empty();
    };
    if (m_form == kForm16Key) {
        drawEdit(slot.listenEdit, bound.listen,
                 IsKeyEditReadOnly(reservedListen, bound.listen, t, m_viewByPanelType, binding.listen.level,
                                   lowerLevel(binding.listen)),
                 true);
        drawEdit(slot.talkEdit, bound.talk,
                 IsKeyEditReadOnly(reservedTalk, bound.talk, t, m_viewByPanelType, binding.talk.level,
                                   lowerLevel(binding.talk)),
                 true);
        // The second talk edit shows the level above the first one, so the first one's assignment
        // takes the part that lowerLevel has for the others. An unbound key gives an empty
        // assignment.
        const KeyAssn firstTalk = bound.talk ? slot.talkEdit->Assignment() : KeyAssn::Empty();
        drawEdit(slot.talkEdit2, bound.talk,
                 IsSecondTalkEditReadOnly(reservedTalk, bound.talk, t, m_viewByPanelType,
                                          bound.talk ? m_doc.GetPortKeyAssn(m_port, 1, binding.talk.setupPage,
                                                                            binding.talk.key, binding.talk.level)
                                                     : firstTalk),
                 true);
        // A label without a key behind it is read-only and shows dashes. Labels take no two-colour
        // marking.
        const bool labelBound = showLabel && binding.label.IsBound();
        drawEdit(slot.labelEdit, labelBound, !labelBound, false);
    } else {
        // While the 32-key form shows labels, its edits are drawn without the two-colour marking,
        // which belongs to assignments.
        drawEdit(slot.listenEdit, bound.listen,
                 IsCompactKeyEditReadOnly(reservedListen, bound.listen, t, compactLabels, binding.listen.level,
                                          lowerLevel(binding.listen)),
                 !compactLabels);
        drawEdit(slot.talkEdit, bound.talk,
                 IsCompactKeyEditReadOnly(reservedTalk, bound.talk, t, compactLabels, binding.talk.level,
                                          lowerLevel(binding.talk)),
                 !compactLabels);
    }

    // The "D" and "R" boxes.
    const bool latchCapable = icom.HasCapability(KpCapability::KeyLatchDisable);
    const bool listenBoxesLocked = !listenRight || portRestricted;
    const bool talkBoxesLocked = !talkRight || portRestricted;
    // An unbound or reserved key, or for this box an intercom without the capability, disables the
    // box. A missing right only makes it read-only, so the operator can still read the state.
    DrawBox(slot.listenLatch, binding.listen, bound.listen && latchCapable && !reservedListen,
            false, listenBoxesLocked || !latchRight);
    DrawBox(slot.listenRestrict, binding.listen, bound.listen && !reservedListen, true,
            listenBoxesLocked || !restrictRight);
    DrawBox(slot.talkLatch, binding.talk, bound.talk && latchCapable && !reservedTalk, false,
            talkBoxesLocked || !latchRight);
    DrawBox(slot.talkRestrict, binding.talk, bound.talk && !reservedTalk, true, talkBoxesLocked || !restrictRight);

    // Lamps.
    SetVisible(slot.listenLamp, shown.listen);
    SetVisible(slot.talkLamp, shown.talk);
    const bool listenLit = IsListenLampLit(m_doc, m_port, binding.listen, bound.listen, t, m_viewByPanelType);
    const bool talkLit = IsTalkLampLit(m_doc, m_port, binding.talk, bound.talk);
    // An unlit lamp loses its text but keeps its place, so the boxes beside it do not move.
    slot.listenLamp->setText(listenLit ? kLampText : QString());
    slot.talkLamp->setText(talkLit ? kLampText : QString());
}

void CKeypanelView::DrawKeyEdit(CKeyAssnEdit* edit, bool editBound, bool readOnly, bool twoColour, bool locked)
{
    // Holds back the edit's repainting until the function returns, so that the many changes of
    // look are painted once.
    const CZunEditState::RedrawHold hold(*edit);
    edit->SetLocked(locked);
    if (editBound) {
        edit->RefreshFromDocument();
    } else if (!edit->IsTypingPending()) {
        // An edit without a key shows dashes, eight for a label and as many as the alpha length
        // otherwise. Text the operator is still typing is not overwritten.
        edit->setText(QString(edit->labelMode ? 8 : KeypanelShared().shownAlphaLength, QLatin1Char('-')));
    }
    edit->setEnabled(editBound);
    // The edit is repainted only if the state really changes, since this runs for every edit at
    // each refresh.
    if (edit->isReadOnly() != readOnly) {
        edit->setReadOnly(readOnly);
        edit->update();
    }
    // Assignments carry the full set of looks: the two-colour mark with its kind from the key's
    // restrict bit, the pending change of this level, and the restricted look if the rights forbid
    // the assignment.
    if (editBound && !edit->labelMode) {
        const bool keyRestricted = m_doc.IsKeyRestricted(m_port, edit->setupPage, edit->key, edit->talk) != 0;
        edit->SetMarked(twoColour);
        edit->SetMarkKind(!keyRestricted);
        edit->SetPendingChangeLook(
            m_doc.IsKeyLevelBitSet(m_port, edit->setupPage, edit->level, edit->key, edit->talk) != 0);
        edit->SetRestrictedLook(twoColour && CurrentRights().IsAssignmentRestricted(edit->Assignment(), false));
    } else if (editBound) {
        // A label is no assignment: it has no mark and no restricted look, and its pending change
        // is kept per page and key, without a level.
        edit->SetMarked(false);
        edit->SetRestrictedLook(false);
        edit->SetPendingChangeLook(m_doc.TestSetupPageBit(m_port, edit->setupPage, edit->key) != 0);
    } else {
        // The looks are taken back one by one, because the same edit may have shown a bound key
        // before.
        edit->SetMarked(false);
        edit->SetPendingChangeLook(false);
        edit->SetRestrictedLook(false);
    }
}

void CKeypanelView::DrawBox(CZunCheckBox* box, const KeyEditBinding& binding, bool enabled, bool restrictBox,
                            bool readOnly)
{
    const bool latchCapable = CIntercom::Current().HasCapability(KpCapability::KeyLatchDisable);
    box->setEnabled(enabled);
    box->SetReadOnly(readOnly);
    // Without a key, or for a latch box without the capability, there is nothing to read and the
    // box is cleared. Being disabled is a separate matter: the box of a reserved key is disabled
    // but still shows its state.
    if (!binding.IsBound() || (!restrictBox && !latchCapable)) {
        box->SetCheck(0);
        box->SetModified(false);
        return;
    }
    const int talk = binding.talk;
    if (restrictBox) {
        box->SetCheck(m_doc.IsKeyRestricted(m_port, binding.setupPage, binding.key, talk));
        box->SetModified(m_doc.IsKeyRestrictChanged(m_port, binding.setupPage, binding.key, talk) != 0);
    } else {
        box->SetCheck(m_doc.IsKeyLatchDisabled(m_port, binding.setupPage, binding.key, talk));
        box->SetModified(m_doc.IsKeyLatchDisableChanged(m_port, binding.setupPage, binding.key, talk) != 0);
    }
}

void CKeypanelView::OnBoxPressed(CZunCheckBox* box, bool talkBand, int slot, bool restrictBox)
{
    // Shift widens the toggle to the slots right of the clicked one, Alt to
    // those left of it; the modifiers of a press through a key edit are none.
    const Qt::KeyboardModifiers modifiers = std::exchange(m_boxModifiers, Qt::NoModifier);
    if (IsViewOrServerState() || box->IsReadOnly() || m_setupPage < 0)
        return;
    // With Shift on slot 3 the range is slot 3 to the last one, with Alt it is slot 0 to 3. Shift
    // wins if both are held.
    int first = slot, last = slot;
    if (modifiers & Qt::ShiftModifier)
        last = kKeySlots - 1;
    else if (modifiers & Qt::AltModifier)
        first = 0;
    CItemSpec spec;
    spec.kind = ItemKind::Keypanel;
    spec.number = m_port;
    // Made before the first change, so that it can hold the keypanel as it was. If no slot
    // changes, it is dropped at the end of the function.
    auto undo = std::make_unique<CUndoObject>(m_doc, spec, nullptr, CurrentListViewFrame().GetUndoFrame());
    // All slots of the range get the state of the clicked box; they are not toggled one by one.
    // Slots that already have that value add nothing.
    const int value = box->GetCheck();
    int changed = 0;
    for (int s = first; s <= last; ++s) {
        const SlotBinding& binding = m_bindings[size_t(s)];
        const KeyEditBinding& edit = talkBand ? binding.talk : binding.listen;
        // A range may run over slots without a key on this side; they are passed over.
        if (!edit.IsBound())
            continue;
        changed |= restrictBox ? m_doc.SetKeyRestrict(m_port, edit.talk, edit.setupPage, 1, edit.key, value)
                               : m_doc.SetKeyLatchDisable(m_port, edit.talk, edit.setupPage, 1, edit.key, value);
    }
    // One undo entry covers every slot of the range.
    if (changed)
        CurrentListViewFrame().PushUndoRecord(std::move(undo));
    // Redrawn even if nothing changed, because the click has already altered the box and the
    // document's value has to be shown again.
    RefreshKeyRows(false);
    ShowPortChangedMark();
}

void CKeypanelView::OnScrollBox(int bit)
{
    CZunCheckBox* box = bit == kScrollLocal     ? m_localScrollCheck
                        : bit == kScrollTrunk   ? m_trunkScrollCheck
                        : bit == kScrollProgram ? m_programScrollCheck
                                                : m_panelScrollCheck;
    if (IsViewOrServerState() || box->IsReadOnly())
        return;
    CItemSpec spec;
    spec.kind = ItemKind::Port;
    spec.number = m_port;
    // Made before the flag is set, since the undo record has to come from the port's old state.
    auto undo = std::make_unique<CUndoObject>(m_doc, spec, nullptr, CurrentListViewFrame().GetUndoFrame());
    // A checked box allows the scrolling: the port's bit is then clear.
    const int disabled = box->GetCheck() ? 0 : 1;
    int changed = 0;
    if (bit == kScrollLocal)
        changed = m_doc.SetLocalScrollFlag(spec, disabled, 1);
    else if (bit == kScrollTrunk)
        changed = m_doc.SetTrunkScrollFlag(spec, disabled, 1);
    else if (bit == kScrollProgram)
        changed = m_doc.SetProgramScrollFlag(spec, disabled, 1);
    else
        changed = m_doc.SetPanelScrollFlag(spec, disabled, 1);
    if (changed)
        CurrentListViewFrame().PushUndoRecord(std::move(undo));
    // The boxes are read back from the document, so a change that was not taken also shows in
    // them.
    ShowPortScrollFlags();
    ShowPortChangedMark();
}

// ---------------------------------------------------------------------------
// Layout

int CKeypanelView::RecalcLayout(int, int, int width, int height, int)
{
    // The edit width is 0 until OnInitialUpdate has measured the font. Nothing can be placed
    // before that, and 0 tells the caller so.
    if (m_minEditWidth == 0)
        return 0;
    m_viewWidth = width;
    m_viewHeight = height;
    PlaceBands();
    return 1;
}

int CKeypanelView::SlotPitchFor(int width) const
{
    const int alphaLength = KeypanelShared().shownAlphaLength;
    // The distance from one slot to the next. At a width of 1600 with 8-character alphas it is
    // (1600 - 20 - 18) / 16 = 97. In a narrow window the least edit width plus 2 wins, the content
    // becomes wider than the view and is scrolled.
    return std::max(m_minEditWidth + 2, (width - 2 * kBandMargin - (alphaLength == 4 ? 6 : 0) - 18) / kKeySlots);
}

void CKeypanelView::FollowFocus()
{
    // Any other control of the view taking the focus ends the key selection:
    // the key itself may have lost the focus while the window was inactive
    // (its menu closing), which leaves it selected.
    m_focusFollow = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Focus that goes nowhere or to a widget outside this view leaves the selection alone, and
        // so does a move from one key edit to another.
        if (now && (now == this || isAncestorOf(now)) && !qobject_cast<CKeyAssnEdit*>(now))
            PublishKeypanelKeySelection(nullptr);
    });
}

const CKeypanelView::StripWidths& CKeypanelView::MeasureStrip()
{
    // The strip's fixed texts depend on the font alone; measuring them again
    // on every drawing of the rows would shape the same strings each time.
    if (m_stripWidths.label > 0 && m_stripWidths.font == font())
        return m_stripWidths;
    const QFontMetrics metrics = fontMetrics();
    m_stripWidths.font = font();
    m_stripWidths.label = metrics.horizontalAdvance(QStringLiteral("Alpha")) + 8;
    m_stripWidths.portEdit = metrics.horizontalAdvance(QStringLiteral("00000")) + 12;
    m_stripWidths.portCombo = metrics.horizontalAdvance(QStringLiteral("000 WWWWWWWW")) + 40;
    m_stripWidths.scrollBox = metrics.horizontalAdvance(QStringLiteral(" RWS / DMT")) + 10;
    m_stripWidths.panelType = metrics.horizontalAdvance(QStringLiteral("Panel Type WWWWWW"));
    m_stripWidths.pageCombo = metrics.horizontalAdvance(QStringLiteral("Page 15: ----")) + 40;
    m_stripWidths.editButton = metrics.horizontalAdvance(QStringLiteral("Edit...")) + 20;
    return m_stripWidths;
}

// Gives every control its place, first as if the content began at the top left corner, then hands
// the content size to the scroll bars and shifts everything to the centre if there is room. The
// heights add up from the top strip through the listen and talk bands to the labels. It has to
// follow the drawing of the slots, whose visible range decides the width and visibility of the
// bands.
void CKeypanelView::PlaceBands()
{
    if (m_minEditWidth == 0)
        return;
    const int eh = m_editHeight;
    const int alphaLength = KeypanelShared().shownAlphaLength;
    // The slots share the width the vertical scroll bar leaves.
    const int pitch = SlotPitchFor(m_viewWidth);
    // The boxes of all slots were given one fixed size, so those of the first slot serve as the
    // measure.
    const int boxHeight = m_slots[0].listenLatch->height();
    const int boxWidth = m_slots[0].listenLatch->width();

    // The top strip: four group boxes side by side.
    const int fh = fontMetrics().height();
    // Each group's controls stand below its title at the view's font, and
    // the slot rows below the level buttons in the band's corner.
    int bandTitle = std::max(kBandTitle, kLevelButtonHeight + 4);
    for (const CZunGroupBox* group : m_topGroups)
        bandTitle = std::max(bandTitle, GroupContentTop(*group));
    for (const CZunGroupBox* group : {m_listenGroup, m_talkGroup, m_labelGroup})
        if (group)
            bandTitle = std::max(bandTitle, GroupContentTop(*group));
    // Three rows below the title. With a title of 23 and edits of 24 pixels this is 23 + 3 * 27 +
    // 4 = 108.
    const int topHeight = bandTitle + 3 * (eh + kRowGap) + 4;
    const StripWidths& widths = MeasureStrip();
    {
        QWidget* port = m_topGroups[0];
        const int labelWidth = widths.label;
        const int row0 = bandTitle, row1 = row0 + eh + kRowGap, row2 = row1 + eh + kRowGap;
        port->findChild<QLabel*>(QStringLiteral("2377"))->setGeometry(8, row0, labelWidth, eh);
        m_portEdit->setGeometry(8 + labelWidth, row0, widths.portEdit, eh);
        port->findChild<QLabel*>(QStringLiteral("2378"))->setGeometry(8, row1, labelWidth, eh);
        const int comboWidth = widths.portCombo;
        m_portCombo->setGeometry(8 + labelWidth, row1, comboWidth, eh);
        m_descriptionLabel->setGeometry(8, row2, labelWidth + comboWidth, eh);
        port->resize(16 + labelWidth + comboWidth, topHeight);

        QWidget* scroll = m_topGroups[1];
        const int boxW = widths.scrollBox + BoxSizeNow();
        m_localScrollCheck->setGeometry(8, row0, boxW, eh);
        m_trunkScrollCheck->setGeometry(8 + boxW, row0, boxW, eh);
        m_programScrollCheck->setGeometry(8, row1, boxW, eh);
        m_panelScrollCheck->setGeometry(8 + boxW, row1, boxW, eh);
        scroll->resize(16 + 2 * boxW, topHeight);

        QWidget* settings = m_topGroups[2];
        // The group grows with a long panel type name but does not shrink below a usual one, so
        // the strip does not change its width at every port.
        const int typeWidth = std::max(fontMetrics().horizontalAdvance(m_panelTypeLabel->text()) + 8,
                                       widths.panelType);
        m_panelTypeLabel->setGeometry(8, row0, typeWidth, eh);
        const int pageWidth = widths.pageCombo;
        m_pageCombo->setGeometry(8, row1, pageWidth, eh);
        const int editWidth = widths.editButton;
        m_editButton->setGeometry(12 + pageWidth, row1, editWidth, eh);
        m_gainsButton->setGeometry(16 + pageWidth + editWidth, row1, eh, eh);
        // Centred in its row, since its height differs from that of the edits.
        m_settingsStrip->move(8, row2 + (eh - m_settingsStrip->height()) / 2);
        settings->resize(std::max(24 + pageWidth + editWidth + eh, typeWidth + 16), topHeight);

        QWidget* status = m_topGroups[3];
        m_statusStrip->move(8, bandTitle);
        status->resize(16 + m_statusStrip->width(), topHeight);
    }
    int stripWidth = 0;
    for (CZunGroupBox* group : m_topGroups)
        stripWidth += group->width() + 4;

    // Slot x positions: with 4-character alphas the slots stand in groups of four.
    std::array<int, kKeySlots> slotX{};
    int x = kBandMargin;
    for (int s = 0; s < kKeySlots; ++s) {
        // The gaps add up: with a pitch of 60, slot 0 stands at 10, slot 4 at 10 + 240 + 4 = 254,
        // slot 8 at 10 + 480 + 12 = 502 and slot 12 at 10 + 720 + 16 = 746.
        if (alphaLength == 4 && (s == 4 || s == 12))
            x += 4;
        if (alphaLength == 4 && s == 8)
            x += 8;
        slotX[size_t(s)] = x;
        x += pitch;
    }
    // After the loop x is one pitch past the last slot; that step is taken back and the width of
    // the last edit and the right margin are added.
    const int bandsWidth = x - pitch + m_minEditWidth + kBandMargin;
    const int contentWidth = std::max(bandsWidth, stripWidth);
    // Placed from the top left; centred and scrolled at the end.
    const int left = 0;

    // Vertical places.
    int y = 0;
    const int top = y;
    y += topHeight + 6;
    // Lamp, latch box and restrict box stand from left to right above the slot's edit. The boxes
    // are only moved, because their size is fixed.
    auto placeSlotRow = [&](int rowY, bool talk) {
        for (int s = 0; s < kKeySlots; ++s) {
            const Slot& slot = m_slots[size_t(s)];
            const int sx = left + slotX[size_t(s)];
            CZunStatic* lamp = talk ? slot.talkLamp : slot.listenLamp;
            lamp->setGeometry(sx, rowY, kLampWidth, boxHeight);
            (talk ? slot.talkLatch : slot.listenLatch)->move(sx + kLampWidth, rowY);
            (talk ? slot.talkRestrict : slot.listenRestrict)->move(sx + kLampWidth + boxWidth, rowY);
        }
    };
    // Takes the edit as a pointer to a Slot member, so one loop serves all four rows. Edits that
    // are not built are passed over.
    auto placeEdits = [&](int rowY, auto member) {
        for (int s = 0; s < kKeySlots; ++s)
            if (CKeyAssnEdit* edit = m_slots[size_t(s)].*member)
                edit->move(left + slotX[size_t(s)], rowY);
    };
    auto placeNumbers = [&](int rowY, bool upper) {
        for (int s = 0; s < kKeySlots; ++s) {
            CZunStatic* number = upper ? m_slots[size_t(s)].upperKeyNumber : m_slots[size_t(s)].keyNumber;
            number->setGeometry(left + slotX[size_t(s)], rowY, m_minEditWidth, fh + 4);
        }
        // The paging buttons share the rectangles of the first and the last key number; DrawSlot
        // decides which of the two is seen. Both buttons are created together, so testing one is
        // enough.
        if (!upper && m_prevKeysButton) {
            m_prevKeysButton->setGeometry(left + slotX[0], rowY, m_minEditWidth, fh + 4);
            m_nextKeysButton->setGeometry(left + slotX[kKeySlots - 1], rowY, m_minEditWidth, fh + 4);
        }
    };
    // Draws the group box around the slots up to the last one shown, and hides it if the band
    // shows none. With slot 7 as the last, the box ends one margin after that slot's edit. The box
    // is a sibling of the slot controls, not their parent, so it is lowered to keep it from
    // covering them.
    auto placeBand = [&](CZunGroupBox* group, int bandTop, int bandHeight, int band) {
        int lastShown = -1;
        for (int s = 0; s < kKeySlots; ++s)
            if (m_slotShown[size_t(band)][size_t(s)])
                lastShown = s;
        SetVisible(group, lastShown >= 0);
        const int right = lastShown >= 0 ? left + slotX[size_t(lastShown)] + m_minEditWidth + kBandMargin
                                         : left + bandsWidth;
        group->setGeometry(left, bandTop, right - left, bandHeight);
        group->lower();
    };

    const int listenTop = y;
    const int rowStep = eh + kRowGap;
    placeSlotRow(listenTop + bandTitle, false);
    placeEdits(listenTop + bandTitle + boxHeight + kRowGap, &Slot::listenEdit);
    int listenHeight = bandTitle + boxHeight + kRowGap + rowStep + 4;
    // The 32-key form has the upper numbers inside the listen band and the lower ones inside the
    // talk band. The 16-key form has one row of numbers between the two bands.
    if (m_form == kForm32Key) {
        placeNumbers(listenTop + listenHeight - 4, true);
        listenHeight += fh + 6;
    }
    placeBand(m_listenGroup, listenTop, listenHeight, 0);
    y = listenTop + listenHeight + 2;
    if (m_form == kForm16Key) {
        placeNumbers(y, false);
        y += fh + 6;
    }
    const int talkTop = y;
    placeSlotRow(talkTop + bandTitle, true);
    placeEdits(talkTop + bandTitle + boxHeight + kRowGap, &Slot::talkEdit);
    int talkHeight = bandTitle + boxHeight + kRowGap + rowStep + 4;
    // Only the 16-key form has a second talk row, which makes its talk band one row higher.
    if (m_form == kForm16Key) {
        placeEdits(talkTop + bandTitle + boxHeight + kRowGap + rowStep, &Slot::talkEdit2);
        talkHeight += rowStep;
    } else {
        placeNumbers(talkTop + talkHeight - 4, false);
        talkHeight += fh + 6;
    }
    placeBand(m_talkGroup, talkTop, talkHeight, 1);
    y = talkTop + talkHeight + 6;
    if (m_labelGroup) {
        placeEdits(y + bandTitle, &Slot::labelEdit);
        placeBand(m_labelGroup, y, bandTitle + rowStep + 4, 2);
        // A hidden label band takes no height. The question is put relative to the view, so that
        // it is also answered rightly while the view itself is not shown.
        if (m_labelGroup->isVisibleTo(this))
            y += bandTitle + rowStep + 10;
    }
    const int bottom = y;

    // Level buttons and the gains toggle in the listen band's top right corner.
    const QRect listenBand = m_listenGroup->geometry();
    // Read after placeBand, because the band's right edge follows the last shown slot and the
    // buttons have to go with it.
    m_listenLevelButton->setGeometry(listenBand.right() - 2 - kLevelButtonWidth, listenBand.top() + 2,
                                     kLevelButtonWidth, kLevelButtonHeight);
    m_gainsToggle->setGeometry(m_listenLevelButton->x() - kGainsToggleWidth, listenBand.top() + 2,
                               kGainsToggleWidth, kLevelButtonHeight);
    if (m_talkLevelButton) {
        const QRect talkBand = m_talkGroup->geometry();
        m_talkLevelButton->setGeometry(talkBand.right() - 2 - kLevelButtonWidth, talkBand.top() + 2,
                                       kLevelButtonWidth, kLevelButtonHeight);
    }

    // The top strip starts where the talk band starts.
    int sx = left;
    for (CZunGroupBox* group : m_topGroups) {
        group->move(sx, top);
        sx += group->width() + 4;
    }

    // The scroll sizes are the content's; a bar that came or went changes
    // the room, and the form view lays the view out once more for it.
    const int contentHeight = bottom - top;
    SetScrollSizes(QSize(contentWidth, contentHeight));
    // Centre the content in the room (its top left at 0 when it is larger):
    // everything above was placed from the top left.
    const int dx = std::max(0, (m_viewWidth - contentWidth) / 2);
    const int dy = std::max(0, (m_viewHeight - contentHeight) / 2);
    // The scroll bars belong to the edge of the view and stay there. Children that are windows of
    // their own are placed in screen coordinates and are left out too.
    if (dx != 0 || dy != 0)
        for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child != HorizontalScrollBar() && child != VerticalScrollBar() && !child->isWindow())
                child->move(child->x() + dx, child->y() + dy);
    m_contentRect = QRect(dx, dy, contentWidth, contentHeight);
}

// ---------------------------------------------------------------------------
// Strips, gains

void CKeypanelView::ShowPanelSettings()
{
    const CKeypanel* keypanel = m_doc.m_keypanels.Get(m_port);
    // The order of the flags is the order of the cells in the settings strip, so a new flag must
    // not be put in between without changing the strip. Without keypanel data the first nine stay
    // off.
    std::array<bool, 10> flags{};
    if (keypanel) {
        const CIntercom& icom = CIntercom::Current();
        flags[0] = keypanel->setupRestrict != 0;
        flags[1] = keypanel->toneEnable != 0;
        flags[2] = keypanel->keypanelPrivacy != 0;
        flags[3] = keypanel->bhvDialoutRestrict != 0 && m_port <= icom.numPorts;
        flags[4] = keypanel->portIsBHV != 0;
        flags[5] = keypanel->keyLabelsEnabled != 0;
        flags[6] = keypanel->doNotInterrupt != 0;
        flags[7] = keypanel->portIsActiveDevice != 0;
        // This cell needs all three: a delay that is set, an intercom with the capability and the
        // preference switched on.
        flags[8] = keypanel->pollDelay != 0 && icom.HasCapability(15) &&
                   CurrentPreferences().advanced.EnablePollDelaySupport;
    }
    // Asked of the document and not of the keypanel record, so it also holds for a port without
    // one.
    flags[9] = m_doc.GetVoxEnabled(m_port) != 0;
    m_settingsStrip->flags = flags;
    m_settingsStrip->RefreshCells();
    m_settingsStrip->update();
}

void CKeypanelView::ShowPortStatus()
{
    const CIntercom& icom = CIntercom::Current();
    const bool online = CurrentListViewFrame().AppMode() == kAppModeOnline;
    bool active = false;
    // The live status means something only online, and the port number is its direct index. The
    // copy is taken under the entry's lock, and the drawing below works without it.
    if (online && m_port <= m_doc.m_liveStatusCount) {
        LiveStatusEntry& entry = m_doc.m_liveStatus[size_t(m_port)];
        std::lock_guard guard(entry.lock);
        active = (entry.status & 0x80) != 0;
    }
    bool typesDiffer = false;
    if (icom.HasCapability(KpCapability::KeypanelTypeInfo))
        if (const CKeypanelConfiguration* configuration = m_doc.m_panelConfigurations.Get(m_port)) {
            const auto zero = std::array<uint8_t, 4>{};
            // The types differ only if both sides are known. All four zero means that nothing was
            // set or reported, so a user type of 66 with no report at all is not shown as a
            // difference.
            typesDiffer = configuration->userType != zero && configuration->reportedType != zero &&
                          configuration->userType != configuration->reportedType;
        }
    m_statusStrip->flags = {active, m_ifbBus, m_doc.m_portStatusBits.GetAt(m_port - 1) != 0, typesDiffer};
    m_statusStrip->RefreshCells();
    // Both logic tables are checked for length before they are read; offline or without the
    // capability the cells show the value 0.
    const bool logic = icom.HasCapability(30) && online && size_t(m_port - 1) < m_doc.m_localLogic1.size() &&
                       size_t(m_port - 1) < m_doc.m_localLogic2.size();
    for (int c = 0; c < 4; ++c) {
        // Each word holds four groups of 4 bits, the lowest first. For 0x0A50 group 1 is 5 and
        // gives cell value 11 + 5 = 16 in the first row. The first row uses 11 to 26 and the
        // second 27 to 42, so the two never meet.
        const int first = logic ? (m_doc.m_localLogic1[size_t(m_port - 1)] >> (4 * c)) & 0xF : 0;
        const int second = logic ? (m_doc.m_localLogic2[size_t(m_port - 1)] >> (4 * c)) & 0xF : 0;
        m_statusStrip->SetCell(1, c + 1, 11 + first);
        m_statusStrip->SetCell(2, c + 1, 27 + second);
    }
    m_statusStrip->update();
}

void CKeypanelView::SetGainsDisplay(bool on)
{
    // A block was selected over the other kind of content, so it does not outlive the switch.
    if (on != m_gainsDisplay)
        ClearBlockSelection();
    // Set before the redraw, because RefreshKeyRows ends in ShowAllKeyGains, which goes by this
    // flag. Switching off needs the full redraw to bring the assignments back; switching on only
    // writes the gains over them.
    m_gainsDisplay = on;
    m_gainsToggle->SetLatched(on);
    if (!on)
        RefreshKeyRows(false);
    else
        ShowAllKeyGains();
}

void CKeypanelView::ShowAllKeyGains()
{
    m_gainsToggle->update();
    if (!m_gainsDisplay)
        return;
    // Label edits are left out, since a gain belongs to an assignment.
    for (Slot& slot : m_slots)
        for (CKeyAssnEdit* edit : {slot.listenEdit, slot.talkEdit, slot.talkEdit2})
            if (edit)
                ShowKeyGain(edit);
}

void CKeypanelView::ShowKeyGain(CKeyAssnEdit* edit)
{
    // An edit without a page has no key to ask about, and a hidden one is not worth the work.
    if (edit->setupPage == kNoSetupPage || !edit->isVisible())
        return;
    KeyGainEdit gainEdit;
    gainEdit.talk = edit->talk != 0;
    gainEdit.level = edit->level;
    gainEdit.assignment = edit->Assignment();
    gainEdit.port = m_port;
    gainEdit.setupPage = edit->setupPage;
    gainEdit.key = edit->key;
    const KeyGainDisplay shown = ComputeKeyGain(m_doc, gainEdit, IsPortRestricted(),
                                                KeypanelShared().shownAlphaLength, CIntercom::Current(),
                                                CXptGainTable::Current());
    edit->SetPendingChangeLook(false);
    // The text typed so far belonged to the other display or to an old value and must not be
    // committed as a gain.
    edit->DropTypedText();
    edit->setReadOnly(shown.readOnly);
    // A key whose gain cannot be edited keeps the text that DrawKeyEdit gave it and is only made
    // read-only.
    if (shown.readOnly)
        return;
    edit->SetPendingChangeLook(shown.changed);
    edit->SetLocked(shown.rightsHighlight);
    edit->setText(QString::fromStdString(shown.text));
    edit->SetMarked(shown.twoColourShown);
    edit->SetMarkKind(shown.twoColourOn);
}

// ---------------------------------------------------------------------------
// Search, key states, edits

CKeyAssnEdit* CKeypanelView::Edit(int band, int slot) const
{
    // A slot outside the row gives null instead of an access past the end, so callers can pass a
    // computed slot without checking it first.
    if (slot < 0 || slot >= kKeySlots)
        return nullptr;
    const Slot& s = m_slots[size_t(slot)];
    // Bands count as 0 listen, 1 talk, 2 second talk and 3 label. The result is null for an edit
    // that the form does not have: the 32-key form has neither band 2 nor band 3.
    switch (band) {
    case 0: return s.listenEdit;
    case 1: return s.talkEdit;
    case 2: return s.talkEdit2;
    case 3:
        // Asked for before any port showed labels: built now, hidden.
        if (!s.labelEdit)
            const_cast<CKeypanelView*>(this)->EnsureLabelEdits();
        return s.labelEdit;
    default: return nullptr;
    }
}

CZunStatic* CKeypanelView::Lamp(bool talk, int slot) const
{
    // Unlike Edit, this and the three accessors after it do not check the slot, which has to lie
    // between 0 and kKeySlots - 1.
    return talk ? m_slots[size_t(slot)].talkLamp : m_slots[size_t(slot)].listenLamp;
}

CZunStatic* CKeypanelView::KeyNumber(int slot, bool upper) const
{
    // The upper numbers exist in the 32-key form only; the 16-key form gives null for them.
    return upper ? m_slots[size_t(slot)].upperKeyNumber : m_slots[size_t(slot)].keyNumber;
}

CZunCheckBox* CKeypanelView::LatchBox(bool talk, int slot) const
{
    return talk ? m_slots[size_t(slot)].talkLatch : m_slots[size_t(slot)].listenLatch;
}

CZunCheckBox* CKeypanelView::RestrictBox(bool talk, int slot) const
{
    return talk ? m_slots[size_t(slot)].talkRestrict : m_slots[size_t(slot)].listenRestrict;
}

// Returns the band as Edit counts it, or -1 for null and for an edit of another view. A search
// that gets as far as band 3 in the 16-key form has the label edits built if they are not there
// yet.
int CKeypanelView::FindKeyColumn(const CKeyAssnEdit* edit) const
{
    for (int band = 0; band < 4; ++band)
        for (int s = 0; s < kKeySlots; ++s)
            if (edit && Edit(band, s) == edit)
                return band;
    return -1;
}

CKeyAssnEdit* CKeypanelView::KeyEditFromPoint(const QPoint& point) const
{
    for (int s = 0; s < kKeySlots; ++s)
        for (int band = 0; band < 4; ++band)
            if (CKeyAssnEdit* edit = Edit(band, s);
                edit && edit->isVisible() && !edit->isReadOnly() && edit->geometry().contains(point))
                return edit;
    return nullptr;
}

void CKeypanelView::FindNextKeyAssn()
{
    KeypanelViewShared& shared = KeypanelShared();
    // The position is shared state and tells where the last search stopped, so calling this again
    // goes on from there. A search without a hit leaves it unchanged.
    const KeySearchHit hit = FindKeyAssnOnPort(m_doc, m_port, shared.searchTarget,
                                               CIntercom::Current().pagesPerPort, shared.searchPosition);
    if (!hit.found) {
        ControlBeep();
        return;
    }
    shared.searchPosition = hit.next;
    // The focus leaves the key edits before the rows are bound anew, so it does not sit in an edit
    // that changes its key underneath.
    m_portEdit->setFocus();
    m_setupPage = hit.key.setupPage;
    Context().subIndex = m_setupPage;
    const KeySearchFocus focus = FocusForFoundKey(hit.key);
    // The found key may be on a talk level that is not shown. The level is switched before the
    // rows are drawn, and the captions name the level, so they are renewed with it.
    m_talkLevel = focus.shownTalkLevel;
    SetBandCaptions();
    // The page combo is filled again so that it shows the page of the hit. If the rows were not
    // drawn, there is no edit to focus.
    if (RefreshKeyRows(true) == 1)
        return;
    update();
    // Translates the hit into the band numbers that Edit takes; what is neither listen nor talk is
    // the second talk row, 2.
    const int band = focus.band == KeySearchFocus::Listen ? 0 : focus.band == KeySearchFocus::Talk ? 1 : 2;
    if (CKeyAssnEdit* edit = Edit(band, focus.slot)) {
        edit->setFocus();
        edit->selectAll();
    }
}

void CKeypanelView::SetFocusedKeyState(bool on)
{
    if (IsViewOrServerState())
        return;
    CKeyAssnEdit* edit = FocusedKeyEdit();
    CMEROComm* link = m_host->Link();
    // Without a focused key, a link or a state bit there is nothing that could be sent.
    if (!edit || !link || edit->stateBit < 0)
        return;
    GeneralPreferences& general = CurrentPreferences().general;
    // The box has only an OK button: it informs and does not ask, so the request is sent after it
    // in any case. Its check box switches the warning off in the preferences for later calls.
    if (KeyStateChangeMayMisbehave(PanelTypeAt(m_position)) && general.WarnAboutKeyStateSet) {
        const int answer = ShowMessageBoxEx(this, std::string_view(StringOf(KpStr::KeyStateMayMisbehave)),
                                            MsgBox::kOk | MsgBox::kIconWarning | MsgBox::kDontTellAgain);
        if (answer & MsgBox::kDontTellAgain)
            general.WarnAboutKeyStateSet = false;
    }
    // A request not sent yet is replaced by this one.
    link->SetControlRequest(kKeyStateControlRequest, 0, false);
    auto record = std::make_unique<KeyStateRecord>();
    // The key's own side comes first and the opposite side second, both with the same new state.
    // For a talk key switched on that is talk on, then listen on.
    record->port = m_port;
    record->key = uint8_t(edit->stateBit);
    record->states[0] = {edit->talk != 0, on};
    record->states[1] = {edit->talk == 0, on};
    // The link takes over the record, so it must not be touched after this call.
    link->SetControlRequest(kKeyStateControlRequest, std::move(record));
}
