/*
 * Shows a window of device memory as three read-only columns (addresses, hex, characters) for a
 * chosen type, instance and address. The choice lives in one process-wide MemViewChoice; a request
 * copies it into the link's context, and the reply is read from the document's device memory when
 * the dump is drawn. Polling is a loop: a refresh message redraws the dump and sets the pending
 * flag, and the next timer tick clears the flag and requests again. Typed addresses count in
 * address units, while the stored address and base are in bytes, so the unit must be computed
 * before either is converted.
 */
#include "diagnostics/gui/MemView.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

#include "comm/MEROComm.h"
#include "comm/RequestMgr.h"
#include "diagnostics/MemoryDump.h"
#include "icom/Intercom.h"
#include "platform/UserPrompt.h"
#include "platform/WindowMessages.h"
#include "ui/ControlMessages.h"
#include "ui/ListViewFrame.h"
#include "ui/UiStrings.h"
#include "ui/Utilities.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ScrollEdit.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunDialog.h"

namespace {

const StringEntry kMemViewStrings[] = {
    {CMemView::kTitleStringId, "Memory View"},
};
const StringTableRegistration kMemViewStringsAtStartUp(kMemViewStrings);

constexpr int kViewKindMemory = 20;
// The device memory request's manager slot.
constexpr int kMemoryRequestSlot = 248;
// The reply to a device memory request stored (0x8401 wParam); the link's
// queued requests all sent.
constexpr uintptr_t kRefreshMemoryReply = 39;
constexpr uintptr_t kRefreshRequestsSent = 1025;
// Copy asked of the view (wParam 0 asks, 1 copies).
constexpr uint32_t kMsgCopy = 0x8414;
constexpr uint32_t kMsgCancelChanges = 0x8410;
// The frame's tick, posted so that the queued request goes out at once.
constexpr uint32_t kMsgFrameTick = 0x0113;
constexpr uintptr_t kTickSendNow = 50;
// Commands that several controllers answer the memory request.
constexpr int kCapSeparateControllers = 65;
constexpr int kCapRedundantControllers = 70;
constexpr int kCapStandbyController = 0;
// Characters of the address entry.
constexpr int kAddressMaxLength = 8;
// Type and instance count codes of CIntercom::GetCountOf.
constexpr int kCountFrames = 0;
constexpr int kCountCardSlots = 1;
constexpr int kCountStandbyControllers = 5;
constexpr int kCountSeparateControllers = 12;

// Any non-zero flag counts. The answer steers the address unit, the count behind the master
// controller instances and whether the standby controller is offered.
bool FourSlotsPerFrame(const CIntercom& icom) { return icom.isDalvex != 0; }
bool HasNoCardSlots(const CIntercom& icom) { return icom.isVirn != 0; }

// Keeps the size of the view's font and changes only the face and weight; the style hint lets Qt
// pick another typewriter face where the family is not installed.
QFont DumpFont(const QFont& viewFont)
{
    QFont font(viewFont);
    font.setFamily(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setBold(true);
    return font;
}

// The width in the font of a dump line of count characters, each the widest
// of those the line may hold, and blanks blanks.
int DumpLineWidth(const QFont& font, const QString& characters, int count, int blanks)
{
    // Fractional metrics keep the part of a pixel in each advance, and only the finished line is
    // rounded up. The characters must not be empty, since the first one starts the search for the
    // widest.
    const QFontMetricsF metrics(font);
    QChar widest = characters.front();
    for (QChar c : characters)
        if (metrics.horizontalAdvance(c) > metrics.horizontalAdvance(widest))
            widest = c;
    const QString line = QString(count, widest) + QString(blanks, QLatin1Char(' '));
    return int(std::ceil(metrics.horizontalAdvance(line)));
}

// What the character column shows: the printable ASCII characters, and "."
// for the others.
QString PrintableCharacters()
{
    QString characters;
    for (char c = 0x20; c < 0x7F; ++c)
        characters += QLatin1Char(c);
    return characters;
}

// Replaces an edit's text only when it differs, so that a selection made
// in an unchanged dump survives the refresh.
void SetTextIfChanged(CScrollEdit* edit, const std::string& text)
{
    // The edit keeps its lines apart by itself: the dump's CR LF become them.
    QString next = QString::fromLatin1(text.data(), qsizetype(text.size()));
    // The edit's toPlainText separates lines with a single line feed, so with CR LF left in, the
    // comparison below would find a difference on every refresh and reset the text.
    next.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (edit->toPlainText() != next)
        edit->setPlainText(next);
}

} // namespace

// A function-local static, so the choice outlives each view and a view opened later starts from
// the last type, instance, address and base.
MemViewChoice& CurrentMemViewChoice()
{
    static MemViewChoice choice;
    return choice;
}

// Enter and Escape end here and are not passed to the base class or the parent. They reach the
// view as posted messages, so this key handler finishes before a commit can open a message box.
void CMemAddressEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        PostToWidget(OwnerWindow(), CtlMsg::FieldEnter, MemViewIds::kAddress, 0);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        PostToWidget(OwnerWindow(), CtlMsg::FieldEscape, MemViewIds::kAddress, 0);
        event->accept();
        return;
    }
    CZunEdit::keyPressEvent(event);
}

void CMemAddressEdit::focusOutEvent(QFocusEvent* event)
{
    CZunEdit::focusOutEvent(event);
    // Leaving the entry commits it; the application losing the focus does not.
    if (LeavesForAnotherControl(*event))
        PostToWidget(OwnerWindow(), CtlMsg::FieldEnter, MemViewIds::kAddress, 0);
}

CMemView::CMemView(CMEROeditDoc& doc, CMEROComm* comm, QWidget* parent)
    : CZunFormView(kViewId, parent), m_doc(doc), m_comm(comm)
{
    m_titleStringId = kTitleStringId;
    m_typeCombo = new QComboBox(this);
    SetControlId(m_typeCombo, MemViewIds::kType);
    m_instanceCombo = new CZunComboBoxEx(this, MemViewIds::kInstance);
    m_addressEdit = new CMemAddressEdit(this);
    m_addressEdit->SetOwnerWindow(this);
    m_addressEdit->setMaxLength(kAddressMaxLength);
    m_addressColumn = new CScrollEdit(this, MemViewIds::kAddressColumn);
    m_hexEdit = new CScrollEdit(this, MemViewIds::kHex);
    m_charsEdit = new CScrollEdit(this, MemViewIds::kChars);
    for (CScrollEdit* edit : {m_addressColumn, m_hexEdit, m_charsEdit}) {
        // The owner is set explicitly to the view, because the edits' parent becomes the dump
        // block further down.
        edit->SetOwnerWindow(this);
        edit->setReadOnly(true);
        // The edits hold just the current window of memory, so there is nothing for their own bars
        // to scroll; moving through memory means changing the base and asking the device again.
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Type"), this));
    top->addWidget(m_typeCombo);
    top->addSpacing(8);
    top->addWidget(new QLabel(QStringLiteral("Instance"), this));
    top->addWidget(m_instanceCombo);
    top->addSpacing(8);
    top->addWidget(new QLabel(QStringLiteral("Address"), this));
    top->addWidget(m_addressEdit);
    top->addStretch(1);

    m_dumpBlock = new QWidget(this);
    auto* dump = new QHBoxLayout(m_dumpBlock);
    dump->setContentsMargins(0, 0, 0, 0);
    for (CScrollEdit* edit : {m_addressColumn, m_hexEdit, m_charsEdit}) {
        edit->setParent(m_dumpBlock);
        dump->addWidget(edit);
    }
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addWidget(m_dumpBlock);
    centred->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addLayout(centred);
    outer->addStretch(1);

    // activated is emitted for the user's choices only, so filling the combos or setting their
    // index from code does not start the handlers.
    connect(m_typeCombo, qOverload<int>(&QComboBox::activated), this, &CMemView::OnTypeChosen);
    connect(m_instanceCombo, qOverload<int>(&QComboBox::activated), this, &CMemView::OnInstanceChosen);
    // textEdited likewise ignores setText, so writing the address from code does not mark it as
    // edited.
    connect(m_addressEdit, &QLineEdit::textEdited, this, [this] { m_addressEdited = true; });
    connect(&m_timer, &QTimer::timeout, this, &CMemView::OnTimerTick);
    m_timer.start(kTimerPeriodMs);
    m_doc.AddObserver(this);
}

CMemView::~CMemView()
{
    m_timer.stop();
    // Pairs with AddObserver in the constructor; without it the document would go on notifying a
    // destroyed view.
    m_doc.RemoveObserver(this);
}

bool CMemView::IsActive() const { return CurrentListViewFrame().IsActiveView(this); }

// Both the request and the dump take their length from here, so for the same choice they agree.
// The return type limits a window to 255 bytes.
uint8_t CMemView::ByteCount() const
{
    const CIntercom& icom = CIntercom::Current();
    const bool several = icom.HasCapability(kCapSeparateControllers) || icom.HasCapability(kCapRedundantControllers);
    return MemoryByteCount(m_memType, several, CurrentMemViewChoice().instance);
}

void CMemView::ComputeAddressUnit()
{
    const uint32_t instance = CurrentMemViewChoice().instance;
    // The card table counts from 1 (entry 0 stands for no card).
    int cardType = -1;
    // Instance 0 reads entry 1, so a table of three entries serves instances 0 and 1. For an
    // instance beyond the table the card type stays -1.
    if (size_t(instance) + 1 < m_doc.m_cardTable.size())
        cardType = m_doc.m_cardTable[size_t(instance) + 1].cardType;
    m_addressUnit = MemoryAddressUnit(FourSlotsPerFrame(CIntercom::Current()), m_memType, cardType);
}

// The order matters: the type gives m_memType, which the address unit and the instance list depend
// on, and the address text is divided by that unit. The dump font must be set before the edits are
// measured.
void CMemView::OnInitialUpdate()
{
    m_dumpFont = DumpFont(font());
    for (CScrollEdit* edit : {m_addressColumn, m_hexEdit, m_charsEdit})
        edit->setFont(m_dumpFont);

    const CIntercom& icom = CIntercom::Current();
    MemViewChoice& choice = CurrentMemViewChoice();
    m_typeCombo->clear();
    m_typeCombo->addItem(QStringLiteral("Master Controller"), int(kMemMasterController));
    if (!HasNoCardSlots(icom)) {
        if (!FourSlotsPerFrame(icom) && icom.HasCapability(kCapStandbyController))
            m_typeCombo->addItem(QStringLiteral("Standby Master Controller"), int(kMemStandbyController));
        m_typeCombo->addItem(QStringLiteral("I/O Card"), int(kMemIOCard));
    }
    // The remembered index may come from a longer list: 2 is valid with all three types, but falls
    // back to 0 when only two are offered.
    if (choice.typeIndex < 0 || choice.typeIndex >= m_typeCombo->count())
        choice.typeIndex = 0;
    m_typeCombo->setCurrentIndex(choice.typeIndex);
    // The type is taken from the item data because an index has no fixed meaning: 1 is the standby
    // controller where that is offered and the I/O card where it is not.
    m_memType = uint32_t(m_typeCombo->currentData().toInt());
    ComputeAddressUnit();
    FillInstanceCombo();
    m_addressEdit->setText(QString::fromStdString(FormatMemoryAddressFirst(choice.address / uint32_t(m_addressUnit))));

    CZunFormView::OnInitialUpdate();
    LayoutDumpEdits();
    RequestMemory();
}

// Instances are shown from 1 but stored from 0. A type without a case leaves the count at 0, which
// gives an empty list and instance 0.
void CMemView::FillInstanceCombo()
{
    const CIntercom& icom = CIntercom::Current();
    int count = 0;
    switch (m_memType) {
    case kMemMasterController:
        count = icom.GetCountOf(FourSlotsPerFrame(icom) ? kCountSeparateControllers : kCountFrames);
        break;
    case kMemIOCard: count = icom.GetCountOf(kCountCardSlots); break;
    case kMemStandbyController: count = icom.GetCountOf(kCountStandbyControllers); break;
    default: break;
    }
    m_instanceCombo->ResetContent();
    for (int n = 1; n <= count; ++n)
        m_instanceCombo->AddString(QString::number(n));
    MemViewChoice& choice = CurrentMemViewChoice();
    // With a count of 3 the valid stored instances are 0 to 2, so a remembered 3 goes back to the
    // first.
    if (choice.instance >= uint32_t(count))
        choice.instance = 0;
    m_instanceCombo->SetCurSel(int(choice.instance));
}

void CMemView::LayoutDumpEdits()
{
    const QFontMetrics metrics(m_dumpFont);
    const int h = metrics.lineSpacing();
    // The frame and the document margin lie on both sides of the text, hence the doubling; the
    // same sum serves widths and heights.
    const auto chrome = [](CScrollEdit* edit) {
        return 2 * (edit->frameWidth() + int(edit->document()->documentMargin()));
    };
    // Each edit is as wide as its longest line in its own font, measured
    // whole: the dump font is fixed pitch, but a character's advance is not
    // a whole number of pixels, and 48 rounded advances fall short of a
    // line at the larger sizes.
    const auto width = [&](CScrollEdit* edit, const QString& characters, int count, int blanks) {
        return DumpLineWidth(m_dumpFont, characters, count, blanks) + 12 + chrome(edit);
    };
    const int height = kMemDumpLines * h + 8 + chrome(m_hexEdit);
    m_addressEdit->setFixedHeight(m_typeCombo->sizeHint().height());
    m_addressEdit->setFixedWidth(QFontMetrics(m_addressEdit->font()).horizontalAdvance(QLatin1Char('W')) *
                                     (kAddressMaxLength + 1) + 12);
    const QString hexDigits = QStringLiteral("0123456789ABCDEF");
    // An address of up to eight digits; a line of sixteen bytes of two
    // digits (or "--") with a blank between, two in the middle; sixteen
    // characters with a blank in the middle.
    m_addressColumn->setFixedSize(width(m_addressColumn, hexDigits, 8, 0), height);
    // Sixteen bytes make 32 digits. The 15 gaps between them and the extra blank in the middle
    // make 16 blanks, so 48 characters are measured.
    m_hexEdit->setFixedSize(width(m_hexEdit, hexDigits + QLatin1Char('-'), 2 * kMemDumpBytesPerLine,
                                  kMemDumpBytesPerLine),
                            height);
    m_charsEdit->setFixedSize(width(m_charsEdit, PrintableCharacters(), kMemDumpBytesPerLine, 1), height);
}

int CMemView::RecalcLayout(int, int, int, int, int state)
{
    // The layouts centre the dump block; nothing moves while a preview shows.
    return state;
}

void CMemView::FocusMainControl() { m_addressEdit->setFocus(); }

CContext* CMemView::GetViewContext() { return CurrentListViewFrame().ViewContext(kViewKindMemory); }

// Sends the current choice to the link. A call made while other requests are out is dropped, not
// queued; since the choice is read afresh each time, the next call that gets through carries the
// latest one.
void CMemView::RequestMemory()
{
    if (!m_comm)
        return;
    ListViewFrame& frame = CurrentListViewFrame();
    // Nothing while the link has other view requests or a full refresh out.
    if (frame.AreItemsRequested() || frame.AreRequestsSuspended())
        return;
    const MemViewChoice& choice = CurrentMemViewChoice();
    const uint32_t count = ByteCount();
    m_comm->SetStatusDeviceKind(int(m_memType));
    // The context is filled before the item is marked and the thread woken, so that the link does
    // not start on the previous card, address or length.
    m_comm->WithContext([&](RequestContext& context) {
        context.memoryCard = choice.instance;
        // The link divides by the address unit itself: the base goes in bytes.
        context.memoryAddress = choice.base;
        context.memoryLength = count;
    });
    if (m_comm->AreManagersBuilt())
        if (CRequestMgr* manager = m_comm->GetManager(kMemoryRequestSlot)) {
            manager->MarkItem(0);
            m_comm->WakeThread();
        }
    // Marks the frame as busy, which is what the check at the top of this method looks at on later
    // calls.
    frame.SetItemsRequested();
    PostToWidget(window(), kMsgFrameTick, kTickSendNow, 0);
}

// Draws from the document's stored bytes and asks nothing of the device. Each column is compared
// separately, so one that did not change keeps its selection even if another is replaced.
void CMemView::ShowDump()
{
    const MemViewChoice& choice = CurrentMemViewChoice();
    const MemoryDumpText text =
        BuildMemoryDump(std::span<const uint8_t>(m_doc.m_deviceMemory.data(), m_doc.m_deviceMemory.size()),
                        choice.base, m_addressUnit, ByteCount(), m_doc.m_deviceMemoryLength);
    SetTextIfChanged(m_addressColumn, text.addresses);
    SetTextIfChanged(m_hexEdit, text.hex);
    SetTextIfChanged(m_charsEdit, text.chars);
}

// Moves only the base. The committed address stays as it was, so Escape in the entry brings back
// the last address entered, not the place scrolled to.
void CMemView::Scroll(int32_t delta)
{
    MemViewChoice& choice = CurrentMemViewChoice();
    // The sum is formed in 64 bits and then cut to 32, so it wraps: base 0 with a delta of -16
    // becomes 0xFFFFFFF0.
    choice.base = uint32_t(int64_t(choice.base) + delta);
    RequestMemory();
}

void CMemView::CommitAddress()
{
    // The commit arrives as a posted message, so the view may no longer be the active one by the
    // time it is handled.
    if (m_committing || !IsActive())
        return;
    // An error box takes the focus from the entry; that must not commit again.
    m_committing = true;
    MemViewChoice& choice = CurrentMemViewChoice();
    const std::optional<uint32_t> value = ParseMemoryAddress(m_addressEdit->text().toStdString());
    // Multiplying in 64 bits lets the range check see an overflow: 0x80000000 at a unit of 2 gives
    // 0x100000000, which is refused instead of wrapping to 0.
    const uint64_t bytes = value ? uint64_t(*value) * uint64_t(m_addressUnit) : 0;
    if (value && bytes <= UINT32_MAX) {
        // Setting the base as well drops any scrolling, so the dump starts at the entered address
        // again.
        choice.address = choice.base = uint32_t(bytes);
        RequestMemory();
        m_addressEdited = false;
    } else {
        // An unreadable or too large entry leaves the stored address and base untouched; the text
        // goes back to the committed address and the focus returns to the entry.
        ShowMessage(kTextEnterInteger, PromptButtons::Ok, PromptIcon::Warning);
        RestoreAddress();
        m_addressEdit->setFocus();
    }
    m_addressEdit->selectAll();
    m_committing = false;
}

void CMemView::RestoreAddress()
{
    const MemViewChoice& choice = CurrentMemViewChoice();
    m_addressEdit->setText(QString::fromStdString(FormatMemoryAddress(choice.address / uint32_t(m_addressUnit))));
    m_addressEdit->selectAll();
}

void CMemView::OnTypeChosen(int index)
{
    MemViewChoice& choice = CurrentMemViewChoice();
    choice.typeIndex = index;
    m_memType = uint32_t(m_typeCombo->itemData(index).toInt());
    // Reset before the unit is computed, because the unit depends on the instance's card.
    choice.instance = 0;
    ComputeAddressUnit();
    FillInstanceCombo();
    // The text in the entry now counts in the new unit and is committed again: 8 means byte 8 at a
    // unit of 1 but byte 16 at a unit of 2. The message is posted, so this happens after the
    // method has returned.
    PostToWidget(this, CtlMsg::FieldEnter, MemViewIds::kAddress, 0);
    RequestMemory();
}

void CMemView::OnInstanceChosen(int index)
{
    // A negative index, which a combo uses for no selection, becomes instance 0 and not a huge
    // unsigned number.
    CurrentMemViewChoice().instance = uint32_t(std::max(index, 0));
    ComputeAddressUnit();
    PostToWidget(this, CtlMsg::FieldEnter, MemViewIds::kAddress, 0);
    RequestMemory();
}

// Sets the pace of the polling: however many refresh messages arrive within a period, they lead to
// one request at the tick.
void CMemView::OnTimerTick()
{
    if (!IsRefreshPending())
        return;
    SetRefreshPending(false);
    RequestMemory();
}

void CMemView::OnUpdate(int hint, int)
{
    // Hint 4 has the value of CLogView::kHintLogLine, a written log line, which does not change
    // the memory shown; without this test each such line would cause a request and a redraw.
    if (hint == 4 || !IsActive())
        return;
    RequestMemory();
    ShowDump();
}

void CMemView::OnUpdate(DocumentObserver*, int hint, int) { OnUpdate(hint, 0); }

intptr_t CMemView::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    switch (msg) {
    case Msg::Refresh:
        // Both the stored reply and the end of the link's queue arm the next tick. An inactive
        // view does not arm it, so its polling stops.
        if ((wParam == kRefreshRequestsSent || wParam == kRefreshMemoryReply) && IsActive()) {
            SetRefreshPending(true);
            // During a print preview the text stays as it is, but the pending flag is already set,
            // so requests continue.
            if (!InPrintPreview())
                ShowDump();
        }
        return 0;
    case CtlMsg::FieldEnter:
        if (wParam == uintptr_t(MemViewIds::kAddress))
            CommitAddress();
        return 0;
    case CtlMsg::FieldEscape:
        if (wParam == uintptr_t(MemViewIds::kAddress))
            RestoreAddress();
        return 0;
    case kMsgCancelChanges: Refresh(); return 0;
    case CtlMsg::ScrollLineUp: Scroll(-kMemScrollLine); return 0;
    case CtlMsg::ScrollLineDown: Scroll(kMemScrollLine); return 0;
    case CtlMsg::ScrollPageUp: Scroll(-kMemScrollPage); return 0;
    case CtlMsg::ScrollPageDown: Scroll(kMemScrollPage); return 0;
    // Answers 1 when the focus is in a text edit or a line edit, whether or not anything is
    // selected there. With no focus widget both casts give null and the answer is 0.
    case kMsgCopy: {
        QWidget* focus = focusWidget();
        auto* plain = qobject_cast<QPlainTextEdit*>(focus);
        auto* line = qobject_cast<QLineEdit*>(focus);
        if (!plain && !line)
            return 0;
        if (wParam != 0) {
            if (plain)
                plain->copy();
            else
                line->copy();
        }
        return 1;
    }
    default: return CZunFormView::OnPrivateMessage(msg, wParam, lParam);
    }
}
