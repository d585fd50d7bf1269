// The frame's side of the key assignment palette: the palette is made over
// the frame's document when first needed, shown and hidden by command 32944
// and by view switches, refreshed after whole-setup changes and moved with
// the frame while "AutoFollowGrid" is set.

#include <algorithm>
#include <iterator>

#include <QMoveEvent>

#include "icom/Intercom.h"
#include "icom/Preferences.h"
#include "keypanel/KeypanelViewState.h"
#include "keypanel/gui/KeyAssnGrid.h"
#include "shell/ViewTable.h"
#include "shell/gui/MainFrame.h"

namespace {
constexpr int kCmdKeyAssignmentGrid = 32944;
constexpr int kViewKindAssignmentGroups = 35;
}

void CMainFrame::RegisterPaletteHandlers()
{
    SetCommandHandler(kCmdKeyAssignmentGrid, [this] { OnTogglePalette(); });
}

CKeyAssnGrid* CMainFrame::Palette()
{
    if (!m_palette && m_document)
        m_palette = new CKeyAssnGrid(*m_document, [this] { return ActiveView(); }, this);
    return m_palette;
}

bool CMainFrame::IsPaletteVisible() const { return m_palette && m_palette->isVisible(); }

void CMainFrame::OnTogglePalette()
{
    CKeyAssnGrid* palette = Palette();
    if (!palette)
        return;
    const int length = PaletteAlphaLengthFor(m_viewKind);
    if (!palette->isVisible() && length && palette->AlphaLength() != length)
        palette->SetAlphaLength(length);
    palette->ShowPalette(!palette->isVisible());
    CurrentPreferences().startup.AutoShowGrid = palette->isVisible();
}

void CMainFrame::RefreshPalette()
{
    if (m_palette)
        m_palette->Refresh();
}

void CMainFrame::ReloadPaletteTexts()
{
    if (m_palette)
        m_palette->LoadCellTexts();
}

int CMainFrame::PaletteAlphaLengthFor(int viewKind)
{
    // The keypanel view shows its keys at the length it chose for the port;
    // the assignment group view lists its members at the intercom's.
    if (viewKind == kViewKindKeypanel)
        return KeypanelShared().shownAlphaLength;
    if (viewKind == kViewKindAssignmentGroups)
        return CIntercom::Current().GetAlphaSize();
    return 0;
}

void CMainFrame::RebuildPalette()
{
    if (m_palette)
        m_palette->Rebuild();
}

void CMainFrame::SavePalettePreferences()
{
    if (m_palette)
        m_palette->SavePreferences();
}

void CMainFrame::ReloadPalettePreferences()
{
    if (m_palette)
        m_palette->ReloadPreferences();
}

CMainFrame::PaletteSwitch CMainFrame::PaletteBeforeSwitch(int viewKind) const
{
    PaletteSwitch step;
    if (IsPaletteKind(viewKind))
        step.show = CurrentPreferences().startup.AutoShowGrid;
    else
        step.hide = IsPaletteVisible();
    return step;
}

void CMainFrame::PaletteAfterSwitch(const PaletteSwitch& step, int viewKind)
{
    if (step.hide) {
        m_palette->hide();
        return;
    }
    if (!step.show)
        return;
    CKeyAssnGrid* palette = Palette();
    if (!palette)
        return;
    const int length = PaletteAlphaLengthFor(viewKind);
    if (length && palette->AlphaLength() != length)
        palette->SetAlphaLength(length);
    palette->ShowPalette(true);
}

void CMainFrame::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    if (m_palette && !isMaximized() && event->oldPos() != QPoint(-1, -1) && isVisible()) {
        const QPoint delta = event->pos() - event->oldPos();
        m_palette->FollowFrame(delta.x(), delta.y());
    }
}

// The panel family views narrow the palette to their keys' kinds; another
// view gets the whole palette back before it shows.
void CMainFrame::PaletteLeavingPanelView(int oldViewKind, int newViewKind)
{
    constexpr int kPanelViewKinds[] = {25, 37, 39};
    const bool leaving = oldViewKind != newViewKind &&
                         std::find(std::begin(kPanelViewKinds), std::end(kPanelViewKinds), oldViewKind) !=
                             std::end(kPanelViewKinds);
    if (leaving && m_palette)
        m_palette->SetPanelContext(0, 0);
}
