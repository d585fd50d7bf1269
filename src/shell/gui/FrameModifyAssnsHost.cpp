/*
 * Supplies the assignment clear and replace windows with the frame's link, document and search
 * criteria. TransferContext and ReplaceInDocument take the same three values from the search
 * control, so a transfer and a replacement in the document follow the same criteria. Without a
 * document the texts are empty and the replacement does nothing.
 */
#include "shell/gui/FrameModifyAssnsHost.h"

#include "icom/Intercom.h"
#include "keypanel/KeyAssnSelect.h"
#include "keypanel/gui/KeyAssnSearchCtrl.h"
#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "shell/gui/MainFrame.h"

CMEROComm& CFrameModifyAssnsHost::Link() { return *m_frame.Comm(); }

// The link is tested too, because Link() dereferences it unchecked.
bool CFrameModifyAssnsHost::IsOnline() const { return m_frame.AppMode() == kAppModeOnline && m_frame.Comm(); }

void CFrameModifyAssnsHost::SetOpenProgressDialog(PrivateMessageReceiver* dialog)
{
    // A null dialog, or one that is not a widget, casts to null and is passed on as such.
    m_frame.SetProgressWindow(dynamic_cast<QWidget*>(dialog));
}

WriteContext CFrameModifyAssnsHost::TransferContext()
{
    WriteContext context;
    context.intercom = &CIntercom::Current();
    context.document = m_frame.Document();
    context.findAssignment = m_search.SearchFor();
    context.replaceAssignment = m_search.ReplaceWith();
    // This points into the search control, which must outlive the context.
    context.selectedPorts = &m_search.ReplaceTargets();
    return context;
}

std::string CFrameModifyAssnsHost::IntercomName(int intercom) const
{
    CodePageText name;
    // The index is raised by one, so intercom 0 asks for matrix 1; an empty name falls back to the
    // base class's.
    if (const CMEROeditDoc* doc = m_frame.Document())
        doc->FormatMatrixAlpha(intercom + 1, name, 0, 0);
    return name.IsEmpty() ? ModifyAssnsHost::IntercomName(intercom) : DisplayCodePageText(name);
}

std::string CFrameModifyAssnsHost::SearchText() const
{
    const CMEROeditDoc* doc = m_frame.Document();
    return doc ? AssignmentSearchText(*doc, m_search.SearchFor(), true) : std::string();
}

std::string CFrameModifyAssnsHost::ReplacementText() const
{
    const CMEROeditDoc* doc = m_frame.Document();
    return doc ? AssignmentSearchText(*doc, m_search.ReplaceWith(), false) : std::string();
}

int CFrameModifyAssnsHost::PortCount() const { return CIntercom::Current().numPorts; }

void CFrameModifyAssnsHost::ReplaceInDocument(uint32_t& panels, uint32_t& assignments)
{
    CMEROeditDoc* doc = m_frame.Document();
    if (!doc)
        return;
    int portsChanged = 0, keysChanged = 0;
    doc->ReplaceKeyAssnAll(m_search.SearchFor(), m_search.ReplaceWith(), m_search.ReplaceTargets(), portsChanged,
                           keysChanged);
    // The counts are added to the caller's totals: 5 panels and 3 changed ports give 8.
    panels += uint32_t(portsChanged);
    assignments += uint32_t(keysChanged);
}

void CFrameModifyAssnsHost::RefreshViews() { m_frame.RefreshCurrentView(); }
