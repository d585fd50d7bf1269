// The keypanel view's paste special: the dialog, the re-read of the chosen
// ports when ONLINE, and the paste of the chosen attributes of the keypanel
// on the clipboard onto every chosen port under one undo entry.

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <memory>

#include "comm/MEROComm.h"
#include "comm/RequestContext.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/ItemSpec.h"
#include "icom/Rights.h"
#include "keypanel/KeypanelClipboard.h"
#include "keypanel/PasteSpecialRules.h"
#include "keypanel/gui/DlgPasteSpecial.h"
#include "keypanel/gui/KeypanelView.h"
#include "model/Keypanel.h"
#include "model/KeypanelConfiguration.h"
#include "model/MEROeditDoc.h"
#include "model/Port.h"
#include "resources/VoxSettings.h"
#include "platform/UserPrompt.h"
#include "ui/UiStrings.h"
#include "ui/gui/ZunFormView.h"
#include "shell/ClipboardFormats.h"
#include "ui/ListViewFrame.h"
#include "ui/ListViewStrings.h"
#include "ui/UndoObject.h"

namespace {

constexpr int kCapKeyPages = 35;
// Read slots of the re-read: the keys (11, or 11 + page), the latch
// disables and the key dims.
constexpr int kSlotKeys = 11;
constexpr int kSlotLatchDisables = 55;
constexpr int kSlotKeyDims = 56;

// Takes its record from the document as it stands at the call, so it has to run before the port is
// changed. Records go in at the head, so the list holds them in the reverse of the order they were
// added.
void AddUndoRecord(CUndoObList& list, CMEROeditDoc& doc, int kind, int port)
{
    CItemSpec spec;
    spec.kind = kind;
    spec.number = port;
    list.AddHead(std::make_unique<CUndoObject>(doc, spec, nullptr, CurrentListViewFrame().GetUndoFrame()));
}

bool IsPortRestrictedForUser(int port)
{
    return CurrentRights().IsItemRestrictedInTable(port, ResourceTypeToRestrictionTable(ItemKind::Port));
}

} // namespace

bool CKeypanelView::CanPasteSpecial(int formatIndex) { return CanPaste(formatIndex); }

// Queues read requests for the ports in m_printPorts, which the caller fills first, then waits for
// the link. In file mode or without a link there is nothing to read and it succeeds at once; false
// means the wait was cancelled.
bool CKeypanelView::RefreshBeforePrint(int mode)
{
    CMEROComm* comm = m_host->Link();
    if (CurrentListViewFrame().AppMode() == kAppModeFile || !comm)
        return true;
    const CIntercom& icom = CIntercom::Current();
    const bool pages = icom.HasCapability(kCapKeyPages);
    // The clamp keeps the page slots between 11 and 25, clear of slots 55 and 56. With 4 pages per
    // port, slots 11 to 14 are asked for.
    const int pageCount = std::clamp<int>(icom.pagesPerPort, 0, 15);
    const auto ask = [&](uint32_t item, int slot) {
        comm->RequestItem(item, slot);
        comm->WakeThread();
    };
    for (int port : m_printPorts) {
        if (port <= 0)
            continue;
        // Ports count from 1 but request items from 0, so port 1 is item 0.
        const uint32_t item = uint32_t(port - 1);
        if (mode == 0 && pages)
            for (int p = 0; p < pageCount; ++p)
                ask(item, kSlotKeys + p);
        // Without pages the keys sit in one slot, read in either mode; with pages they are read in
        // mode 0 only.
        if (!pages)
            ask(item, kSlotKeys);
        if (mode == 1) {
            ask(item, kSlotLatchDisables);
            ask(item, kSlotKeyDims);
        }
    }
    comm->WithContext([](RequestContext& context) { context.statusMatrix = 0; });
    // Counting comes after the loop, once every request has been queued.
    comm->CountPendingMessages();
    comm->SetProgress(true);
    comm->WakeThread();
    if (m_host->WaitForLinkProgress())
        return true;
    // Cancelled: nothing asked for is sent any more.
    comm->SetAllRequests(false);
    comm->SetProgress(false);
    return false;
}

// Each false return comes before any port is changed. True means the paste ran to its end, even if
// every chosen port was skipped.
bool CKeypanelView::PasteSpecial(int formatIndex)
{
    if (!CanPasteSpecial(formatIndex))
        return false;
    CDlgPasteSpecial dialog(m_doc, m_port, this);
    if (dialog.DoModal() != QDialog::Accepted)
        return false;
    // The dialog's choices are read from the remembered options, not from the dialog object.
    const PasteSpecialOptions& options = RememberedPasteSpecial();
    m_printPorts.clear();
    // Destinations count from 0, so destination 0 becomes port 1.
    for (int key : options.destinations)
        m_printPorts.push_back(key + 1);
    if (!RefreshBeforePrint(1))
        return false;

    // The clipboard is fetched only now, and its format checked again, because its content can
    // change while the dialog is open or the link is read.
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    const QString type = ClipboardFormatMimeType(GetClipboardFormat(formatIndex));
    if (!mime || !mime->hasFormat(type))
        return false;
    const QByteArray bytes = mime->data(type);
    // The span only points into bytes, which must therefore outlive the parsing and decoding
    // below.
    const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    const CIntercom& icom = CIntercom::Current();
    KeypanelBlockLayout layout;
    std::string error;
    // A damaged block is refused whole, before any port changes.
    if (!ParseKeypanelBlock(formatIndex, data, icom, layout, error)) {
        ShowMessage(error, PromptButtons::Ok, PromptIcon::Warning);
        return false;
    }
    // The block is decoded once, and the same source then serves every port.
    PasteSpecialSource source(icom.pagesPerPort);
    DecodePasteSpecialSource(layout, data, source, icom);

    auto undo = std::make_unique<CUndoObList>();
    undo->description = StringText(ListStr::UndoPasteSpecial, "Undo Paste Special");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool fileMode = CurrentListViewFrame().AppMode() == kAppModeFile;
    int pasted = 0;
    for (int port : m_printPorts) {
        // A port is skipped whole, without undo records, if the user is barred from it or any of
        // its four objects is missing.
        if (port <= 0 || IsPortRestrictedForUser(port) || !m_doc.m_ports.Get(port) || !m_doc.m_keypanels.Get(port) ||
            !m_doc.m_panelConfigurations.Get(port) || !m_doc.m_voxSettings.Get(port))
            continue;
        // The four records must precede the paste to hold the old state. Two pasted ports give
        // eight records, undone as one entry.
        AddUndoRecord(*undo, m_doc, ItemKind::Port, port);
        AddUndoRecord(*undo, m_doc, ItemKind::Keypanel, port);
        AddUndoRecord(*undo, m_doc, ItemKind::KeypanelType, port);
        AddUndoRecord(*undo, m_doc, ItemKind::VoxSettings, port);
        PasteSpecialOntoPort(m_doc, port, source, options, icom, fileMode, CurrentRights());
        ++pasted;
    }
    // If every port was skipped, the list is dropped here, so no empty undo entry appears.
    if (pasted > 0)
        CurrentListViewFrame().PushUndoRecord(std::move(undo));
    // Qt stacks override cursors, so each set needs its restore; a return added inside the loop
    // would leave the wait cursor showing.
    QApplication::restoreOverrideCursor();
    UpdateAllViews(1, 2);
    return true;
}
