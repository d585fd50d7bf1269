/*
 * Turns the state of a control into what should be drawn: the caller fills in a look structure and
 * gets back colours, an image number or a strip cell. Priority lies in the order of the tests, so
 * moving a branch can change what shows when two states coincide. BoxImageSource converts an image
 * number, such as CheckBoxImage gives, into strip coordinates. CProgressMeter alone keeps state
 * between calls, which SetPos advances, Resize rescales and Clear resets.
 */
#include "ui/ControlRules.h"

#include <algorithm>

#include "ui/ControlMessages.h"

ButtonMessages GetButtonMessages(int button)
{
    switch (button) {
    case 1: return {CtlMsg::LeftClick, CtlMsg::LeftDoubleClick, ButtonMouse::LeftTracked};
    case 2: return {CtlMsg::RightClick, CtlMsg::RightDoubleClick, ButtonMouse::RightTracked};
    case 3: return {CtlMsg::MiddleClick, CtlMsg::MiddleDoubleClick, ButtonMouse::MiddleTracked};
    default: return {};
    }
}

ColorPair EditColors(const EditLook& look, const SystemColors& system)
{
    // Selection hides the state backgrounds, so only the text colour can still tell that a
    // selected edit is highlighted.
    if (look.selected)
        return {look.highlighted ? StateText::SelectedHighlighted : system.highlightText, system.highlight};
    if (look.readOnlyStyle && look.readOnlyHighlight)
        return {system.buttonShadow, system.buttonFace};

    ColorPair c;
    if (look.viewState)
        c.background = StateColor::ViewState;
    else if (look.locked)
        c.background = StateColor::Locked;
    else if (look.changed)
        c.background = StateColor::Changed;
    else if (look.highlighted)
        c.background = StateColor::Highlighted;
    else
        c.background = system.window;

    // Text is picked separately from the background: a locked edit with a positive mark shows the
    // PositiveMark text on the Locked background. A mark takes precedence over dimming.
    if (look.marked)
        c.text = look.positiveMark ? StateText::PositiveMark : StateText::NegativeMark;
    else if (look.dimmed)
        c.text = look.dimStrong ? StateText::DimStrong : StateText::DimWeak;
    else
        c.text = system.windowText;
    return c;
}

ColorPair StaticColors(const StaticLook& look, const SystemColors& system)
{
    ColorPair c{look.textColor, system.window};
    // The view state counts only together with viewTint; without it a locked static still gets the
    // Locked background. The opaque flag matters only when no state applies.
    if (look.viewTint && look.viewState)
        c.background = StateColor::ViewState;
    else if (look.locked)
        c.background = StateColor::Locked;
    else if (look.highlighted)
        c.background = StateColor::Highlighted;
    else if (!look.opaque)
        c.background = system.buttonFace; // shows the dialog's face through
    return c;
}

ColorPair AddressColors(const AddressLook& look, const SystemColors& system)
{
    if (look.disabled)
        return {system.buttonShadow, system.buttonFace};
    if (look.selected)
        return {system.highlightText, system.highlight};
    ColorPair c{system.windowText, system.window};
    if (look.viewState)
        c.background = StateColor::ViewState;
    else if (look.locked)
        c.background = StateColor::Locked;
    else if (look.changed)
        c.background = StateColor::Changed;
    else if (look.highlighted)
        c.background = StateColor::Highlighted;
    return c;
}

ColorPair ComboItemColors(int colorFlags, bool selected, const SystemColors& system)
{
    // The colour flags further down replace only the text set here, so a selected item with Red
    // and Highlight is bright red on the system highlight.
    ColorPair c;
    if (!selected)
        c = {system.windowText, (colorFlags & ComboColor::Highlight) ? StateColor::Highlighted : system.window};
    else if (colorFlags & ComboColor::Highlight)
        c = {StateText::SelectedHighlighted, system.highlight};
    else
        c = {system.highlightText, system.highlight};

    // The last matching flag wins: purple over red over green.
    if (colorFlags & ComboColor::Green)
        c.text = selected ? RgbRef(0, 255, 0) : RgbRef(0, 128, 0);
    if (colorFlags & ComboColor::Red)
        c.text = selected ? RgbRef(255, 0, 0) : RgbRef(128, 0, 0);
    if (colorFlags & ComboColor::Purple)
        c.text = selected ? RgbRef(255, 0, 255) : RgbRef(128, 0, 128);
    return c;
}

ColorPair ComboFieldColors(bool viewState, const SystemColors& system)
{
    return {system.windowText, viewState ? StateColor::ViewState : system.window};
}

ColorPair ComboEntryColors(const EntryLook& look, const SystemColors& system)
{
    // Tested before disabled, so a disabled entry keeps the view tint.
    if (look.viewState)
        return look.selected ? ColorPair{StateColor::ViewState, system.highlight}
                             : ColorPair{system.windowText, StateColor::ViewState};
    if (look.disabled)
        return {system.buttonShadow, system.buttonFace};
    // A selected entry keeps the system highlight behind it and carries its state in the text; an
    // unselected one carries it in the background.
    auto pick = [&](ColorRef state, ColorRef selectedText) {
        return look.selected ? ColorPair{selectedText, system.highlight} : ColorPair{system.windowText, state};
    };
    if (look.restricted)
        return pick(StateColor::Locked, StateColor::Locked);
    if (look.unavailable)
        return pick(StateColor::Changed, StateColor::Changed);
    if (look.marked)
        return pick(StateColor::Highlighted, StateText::SelectedHighlighted);
    return look.selected ? ColorPair{system.highlightText, system.highlight}
                         : ColorPair{system.windowText, system.window};
}

int CheckBoxImage(const BoxLook& look)
{
    const bool on = look.checked;
    // Highlighting overrides disabling: a disabled, highlighted, checked box that is not modified
    // gives 12, not 4.
    if (look.disabled && !look.highlighted)
        return on ? 4 : 2;
    if (look.highlighted)
        return on ? (look.modified ? 13 : 12) : 11;
    if (look.viewState)
        return on ? 10 : 9;
    if (look.readOnly)
        return on ? 8 : 7;
    if (look.pushed)
        return on ? 3 : 2;
    if (look.modified)
        return on ? 6 : 5;
    return on ? 1 : 0;
}

int RadioImage(const BoxLook& look)
{
    const bool on = look.checked;
    if (look.disabled)
        return on ? 4 : 2;
    if (look.viewState)
        return on ? 10 : 9;
    if (look.readOnly)
        return on ? 8 : 7;
    if (look.pushed)
        return on ? 3 : 2;
    return on ? 1 : 0;
}

int BoxSizeForScreen(int screenWidth) { return screenWidth > kLargeBoxScreenWidth ? 16 : 13; }

BoxSource BoxImageSource(int image, bool radio, int boxSize, int itemHeight)
{
    BoxSource s;
    if (boxSize > 13 && itemHeight >= boxSize) {
        s.stripId = kBoxStripLarge;
        s.size = boxSize;
    } else {
        s.stripId = kBoxStripSmall;
        s.size = 13;
    }
    // Cells are one pixel apart and radio images form the row directly below the check boxes.
    // Image 4 at size 16 starts at x 68, and in an item 20 high it is placed at y 2.
    s.sourceX = image * (s.size + 1);
    s.sourceY = radio ? s.size : 0;
    s.destY = (itemHeight - s.size) / 2;
    return s;
}

int SpinnerImage(bool disabled, bool focused, bool pushed)
{
    if (disabled)
        return 4;
    return (focused ? 2 : 0) + (pushed ? 1 : 0);
}

int LampStartCell(bool transmit, bool receive, bool transmitError, bool receiveError)
{
    // Lamp strip cells: off, off, active, active, off, error, error, active, error, off.
    static constexpr int kStartCell[9] = {0, 1, 4, 3, 2, 7, 8, 6, 5};
    // An error outranks activity on the same lamp. Transmit active with a receive error gives
    // index 3 * 1 + 2 = 5, thus cell 7, where the strip holds active followed by error.
    const int t = transmitError ? 2 : transmit ? 1 : 0;
    const int r = receiveError ? 2 : receive ? 1 : 0;
    return kStartCell[3 * t + r];
}

uint32_t StatusPaneHelpId(int paneId) { return paneId ? uint32_t(paneId) + 0x10000u : kStatusBarHelpId; }

int PictureButtonDefaultBitmap(int width, int height)
{
    return (width < 37 || height < 34) ? kPictureSmall : kPictureDefault;
}

bool CProgressMeter::SetPos(uint64_t position, uint64_t total, int clientWidth)
{
    // A position past the end counts as 100 % instead of overfilling the bar.
    position = std::min(position, total);
    // Once 100 % is reached, further calls are refused until Clear resets m_highest.
    if (!m_created || total == 0 || m_highest >= 100)
        return false;
    // Rounds down: 199 of 200 is 99, and progress below 1 % does not yet ask for a redraw.
    const int percent = int(position * 100 / total);
    // A smaller percentage is not even remembered: a later repaint draws
    // from what is stored and must not move the bar back either.
    if (percent <= m_highest)
        return false;
    m_position = position;
    // Taken from the position, so it is finer than the percentage: 1 of 3 in a width of 1000 fills
    // 333 pixels, while a later Resize to the same width gives 330.
    m_filled = int(position * uint64_t(std::max(clientWidth, 0)) / total);
    m_percent = m_highest = percent;
    return true;
}

// Leaves m_created as it is, so a bar already created can advance again at once.
void CProgressMeter::Clear()
{
    m_position = 0;
    m_percent = 0;
    m_highest = 0;
    m_filled = 0;
}

void CProgressMeter::Resize(int clientWidth) { m_filled = std::max(clientWidth, 0) * m_percent / 100; }
