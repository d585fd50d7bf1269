/*
 * Captures an item before a change and writes it back on undo. The constructor does all the
 * capturing; Restore and GetDescription only read the record, so restoring does not use it up. The
 * document makes and applies the snapshot, and the frame supplies and revisits the place.
 */
#include "ui/UndoObject.h"

#include "icom/ItemKind.h"
#include "ui/UiStrings.h"

CUndoObject::CUndoObject(UndoDocument& document, const CItemSpec& spec, const CContext* place,
                         const UndoFrame* frame)
    : m_spec(std::make_unique<CItemSpec>(spec)), m_snapshot(document.CloneItem(spec))
{
    // A place passed in wins; the frame is asked only without one.
    if (!place && frame)
        place = frame->CurrentViewContext();
    m_context = place ? std::make_unique<CContext>(*place) : std::make_unique<CContext>();
}

void CUndoObject::Restore(UndoDocument& document, UndoFrame* frame, int restoreView) const
{
    if (restoreView && m_context && frame) {
        frame->SetRestoring(true);
        const CContext place(*m_context);
        frame->NavigateTo(place);
        frame->GoForwardStack().DeleteAll();
        frame->SetRestoring(false);
    }
    // Without a snapshot nothing is written, though the view may already have moved.
    if (m_snapshot && m_spec)
        document.CopyItemInto(*m_snapshot, *m_spec);
}

void CUndoObject::GetDescription(const UndoDocument& document, std::string& text) const
{
    if (!m_spec) {
        text += StringText(UiStr::UnknownObject);
        return;
    }
    text += document.GetItemKindName(m_spec->kind);
    if (m_spec->specClass == 1)
        text += ' ' + StringText(UiStr::Alpha);
    else if (m_spec->specClass == 2)
        text += ' ' + StringText(UiStr::Description);
    // Kind name, class and number are joined with spaces, as in "Party Line Alpha #3".
    switch (m_spec->kind) {
    case ItemKind::ForcesInhibits:
    case ItemKind::CrosspointGains:
    case ItemKind::PartyLineGains:
    case ItemKind::ForcesInhibitsOfOutput:
        // These kinds are per-port tables: the number is a port.
        text += ' ' + StringText(UiStr::ForPort);
        break;
    default: break;
    }
    // Number 0 is left out of the text.
    if (m_spec->number != 0)
        text += " #" + std::to_string(uint32_t(m_spec->number));
}
