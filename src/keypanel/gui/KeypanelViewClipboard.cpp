// The keypanel view's cut, copy and paste: the shown port in the five
// keypanel formats, a whole-panel paste, and the paste and cut of a key
// block. The block's layout and checks are the keypanel rules'
// (keypanel/KeypanelClipboard.h); this file ties them to the view, the
// document and the undo stack.

#include <algorithm>
#include <memory>

#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/ItemSpec.h"
#include "keypanel/KeypanelClipboard.h"
#include "keypanel/PasteSpecialRules.h"
#include "keypanel/gui/KeyAssnEdit.h"
#include "keypanel/gui/KeypanelView.h"
#include "model/Keypanel.h"
#include "model/KeypanelConfiguration.h"
#include "model/MEROeditDoc.h"
#include "model/Port.h"
#include "resources/VoxSettings.h"
#include "platform/UserPrompt.h"
#include "shell/ClipboardFormats.h"
#include "ui/AppState.h"
#include "ui/ListViewFrame.h"
#include "ui/UndoObject.h"

namespace {

// Builds the undo record for one item, named by its kind and port number. The callers below create
// and push it before they touch that item.
std::unique_ptr<CUndoObject> UndoRecordOf(CMEROeditDoc& doc, int kind, int port)
{
    CItemSpec spec;
    spec.kind = kind;
    spec.number = port;
    return std::make_unique<CUndoObject>(doc, spec, nullptr, CurrentListViewFrame().GetUndoFrame());
}

} // namespace

// An index outside 0 to kKeypanelFormatTypes - 1 gives 0; any other is looked up by its format
// name among the registered formats.
int CKeypanelView::GetClipboardFormat(int formatIndex)
{
    if (formatIndex < 0 || formatIndex >= kKeypanelFormatTypes)
        return 0;
    return RegisterClipboardFormats().IdOf(KeypanelFormatName(formatIndex));
}

// Builds the whole block just to measure it. CopyToBuffer builds it again from the same inputs, so
// the size holds only while the port, its data and m_keyBlock stay unchanged in between.
size_t CKeypanelView::GetCopyDataSize(int formatIndex)
{
    return BuildKeypanelBlock(formatIndex, m_doc, m_port, m_keyBlock, CIntercom::Current()).size();
}

int CKeypanelView::CopyToBuffer(int formatIndex, std::span<uint8_t> buffer)
{
    const std::vector<uint8_t> block = BuildKeypanelBlock(formatIndex, m_doc, m_port, m_keyBlock, CIntercom::Current());
    // An empty block or a buffer that is too small writes nothing and returns 0; a block is never
    // copied in part.
    if (block.empty() || block.size() > buffer.size())
        return 0;
    std::copy(block.begin(), block.end(), buffer.begin());
    // Only formats 0 to 2 preset the remembered paste special choices from the copied block;
    // higher ones leave them as they are.
    if (formatIndex <= 2)
        PresetPasteSpecial(RememberedPasteSpecial(), m_keyBlock);
    return 1;
}

bool CKeypanelView::CanCut() { return m_keyBlock.active; }

bool CKeypanelView::CanPaste(int) { return !IsViewOrServerState() && !IsPortRestricted(); }

bool CKeypanelView::PasteFromClipboard(int formatIndex, std::span<const uint8_t> data)
{
    CPort* port = m_doc.m_ports.Get(m_port);
    CKeypanel* keypanel = m_doc.m_keypanels.Get(m_port);
    CKeypanelConfiguration* config = m_doc.m_panelConfigurations.Get(m_port);
    CVoxSettings* vox = m_doc.m_voxSettings.Get(m_port);
    // All four objects are needed even for a key block, because the whole-panel branch hands each
    // of them to the decoder.
    if (!CanPaste(formatIndex) || !port || !keypanel || !config || !vox)
        return false;
    const CIntercom& icom = CIntercom::Current();
    KeypanelBlockLayout layout;
    std::string error;
    // A damaged block is refused whole, before the view or the port change.
    if (!ParseKeypanelBlock(formatIndex, data, icom, layout, error)) {
        ShowMessage(error, PromptButtons::Ok, PromptIcon::Warning);
        return false;
    }
    // A block found in the data replaces the view's own. Without one m_keyBlock stays as it was,
    // and its active flag picks the branch below.
    if (layout.blockOffset != 0)
        m_keyBlock = layout.block;

    auto undo = std::make_unique<CUndoObList>();
    undo->description = m_keyBlock.active ? "Undo Paste Key Block" : "Undo Paste";
    undo->AddTail(UndoRecordOf(m_doc, ItemKind::Keypanel, m_port));
    // A whole-panel paste changes four items. Each AddHead goes in front of the last, so the list
    // ends up as Port, KeypanelType, VoxSettings, Keypanel.
    if (!m_keyBlock.active) {
        undo->AddHead(UndoRecordOf(m_doc, ItemKind::VoxSettings, m_port));
        undo->AddHead(UndoRecordOf(m_doc, ItemKind::KeypanelType, m_port));
        undo->AddHead(UndoRecordOf(m_doc, ItemKind::Port, m_port));
        CurrentListViewFrame().PushUndoRecord(std::move(undo));
        DecodeKeypanelBlock(layout, data, m_port, port, keypanel, config, vox, true, icom);
        return true;
    }
    CurrentListViewFrame().PushUndoRecord(std::move(undo));
    // The keys are decoded into a scratch panel first, so the port changes only through
    // PasteKeyBlock, which picks out the block.
    CKeypanel scratch(icom.pagesPerPort);
    DecodeKeypanelBlockSource(layout, data, scratch, icom);
    KeyBlockTarget target;
    const CKeyAssnEdit* focused = FocusedKeyEdit();
    // In the 32-key form a two-page block takes its pages from the first slot: talk edit first,
    // listen edit second.
    if (m_keyBlock.twoPages && m_form == kForm32Key) {
        target.firstPage = m_slots[0].talkEdit->setupPage;
        target.secondPage = m_slots[0].listenEdit->setupPage;
    } else {
        target.firstPage = focused ? focused->setupPage : m_setupPage;
    }
    // The focused key is where the block starts. Without focus it goes to its own first key: a
    // block from key 5 lands on 12 if 12 has the focus, otherwise on 5.
    target.firstKey = focused ? focused->key : m_keyBlock.firstKey;
    PasteKeyBlock(m_doc, m_port, scratch, m_keyBlock, target, icom);
    return true;
}

// Without an active block or a keypanel nothing is cut and no undo record is pushed. m_keyBlock
// itself stays active afterwards.
void CKeypanelView::DeleteSelectionAfterCut()
{
    if (!m_keyBlock.active || !m_doc.m_keypanels.Get(m_port))
        return;
    auto undo = std::make_unique<CUndoObList>();
    undo->description = "Undo Cut";
    undo->AddTail(UndoRecordOf(m_doc, ItemKind::Keypanel, m_port));
    CurrentListViewFrame().PushUndoRecord(std::move(undo));
    CutKeyBlock(m_doc, m_port, m_keyBlock, m_form == kForm32Key, CIntercom::Current());
}
