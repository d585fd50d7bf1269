#pragma once
// The decisions of the program's controls, kept apart from the drawing: which
// message a mouse button reports, which state colours an edit, static, combo
// entry or address field shows, which picture a check box, radio button,
// spinner or link lamp pair draws, how a progress bar advances, and the help
// id of a status bar pane. The Qt controls ask these and draw.

#include <cstdint>

#include "ui/Colors.h"

struct ColorPair {
    ColorRef text = 0;
    ColorRef background = 0;
    friend bool operator==(const ColorPair&, const ColorPair&) = default;
};

// Fixed colours of the state scheme besides the shared backgrounds.
namespace StateText {
constexpr ColorRef SelectedHighlighted = RgbRef(255, 255, 0); // yellow on the highlight
constexpr ColorRef PositiveMark = RgbRef(0, 128, 0);
constexpr ColorRef NegativeMark = RgbRef(128, 0, 0);
constexpr ColorRef DimStrong = RgbRef(0, 0, 128);
constexpr ColorRef DimWeak = RgbRef(192, 192, 192);
constexpr ColorRef StaticDefault = RgbRef(255, 0, 0); // a state static's text until set
} // namespace StateText

// ---- Push buttons that report their clicks ----

// Mouse-handling flags of a reporting push button.
namespace ButtonMouse {
constexpr uint32_t LeftHandled = 0x0001;   // down and up are not passed on
constexpr uint32_t RightHandled = 0x0002;
constexpr uint32_t MiddleHandled = 0x0004;
constexpr uint32_t RightAsLeft = 0x0008;   // when RightHandled is clear
constexpr uint32_t LeftDoubleClick = 0x0010;
constexpr uint32_t RightDoubleClick = 0x0020;
constexpr uint32_t MiddleDoubleClick = 0x0040;
constexpr uint32_t Standard = 0x0080;      // unclaimed events get the standard handling
constexpr uint32_t LeftTracked = 0x0100;   // pushed look while down, click on release
constexpr uint32_t RightTracked = 0x0200;
constexpr uint32_t MiddleTracked = 0x0400;
constexpr uint32_t Default = 0x0090;
} // namespace ButtonMouse

struct ButtonMessages {
    uint32_t click = 0;
    uint32_t doubleClick = 0;
    uint32_t trackBit = 0;
    friend bool operator==(const ButtonMessages&, const ButtonMessages&) = default;
};
// Button 1 left, 2 right, 3 middle; zeros for any other number.
ButtonMessages GetButtonMessages(int button);

// ---- Edits ----

struct EditLook {
    bool selected = false;
    bool highlighted = false;
    bool readOnlyStyle = false;     // the edit is read-only
    bool readOnlyHighlight = false; // ... and shows it
    bool viewState = false;         // the application is in VIEW or SERVER state
    bool locked = false;
    bool changed = false;
    bool marked = false;
    bool positiveMark = false;
    bool dimmed = false;
    bool dimStrong = false;
};
// The first rule that applies wins: selected, read-only, VIEW, locked,
// changed, highlighted, normal.
ColorPair EditColors(const EditLook& look, const SystemColors& system);

struct StaticLook {
    ColorRef textColor = StateText::StaticDefault;
    bool opaque = false; // background mode
    bool viewTint = false;
    bool viewState = false;
    bool locked = false;
    bool highlighted = false;
};
ColorPair StaticColors(const StaticLook& look, const SystemColors& system);

struct AddressLook {
    bool disabled = false;
    bool selected = false;
    bool highlighted = false;
    bool viewState = false;
    bool locked = false;
    bool changed = false;
};
ColorPair AddressColors(const AddressLook& look, const SystemColors& system);

// ---- Combo boxes ----

// Colour flags of a dialog combo box (the owner writes them).
namespace ComboColor {
constexpr int Green = 0x1;
constexpr int Red = 0x2;
constexpr int Purple = 0x4;
constexpr int Highlight = 0x8;
} // namespace ComboColor
// An item of a dialog combo box: purple over red over green.
ColorPair ComboItemColors(int colorFlags, bool selected, const SystemColors& system);
// The combo itself: VIEW tint or the normal colours.
ColorPair ComboFieldColors(bool viewState, const SystemColors& system);

// Entry flags of the list combo.
namespace EntryFlag {
constexpr int Marked = 0x1;
constexpr int Restricted = 0x2;  // not selectable
constexpr int Unavailable = 0x4; // not selectable
} // namespace EntryFlag

struct EntryLook {
    bool disabled = false;
    bool restricted = false; // flag or the combo's locked-all
    bool unavailable = false;
    bool marked = false;     // flag or the combo's mark-all
    bool selected = false;
    bool viewState = false;
};
ColorPair ComboEntryColors(const EntryLook& look, const SystemColors& system);

// ---- Check boxes and radio buttons ----

struct BoxLook {
    bool disabled = false;
    bool highlighted = false;
    bool viewState = false;
    bool readOnly = false;
    bool pushed = false;
    bool modified = false;
    bool checked = false;
};
// Image numbers 0..13 of the box strips.
int CheckBoxImage(const BoxLook& look);
int RadioImage(const BoxLook& look); // never highlighted or modified looks

// Where a box image comes from: which strip and cell, and where it goes.
struct BoxSource {
    int stripId = 65;
    int size = 13;    // square, pixels
    int sourceX = 0;
    int sourceY = 0;
    int destY = 0;    // within the item
    friend bool operator==(const BoxSource&, const BoxSource&) = default;
};
constexpr int kBoxStripSmall = 65;       // 13 x 13 images, 14 pixels apart
constexpr int kBoxStripLarge = 68;       // 16 x 16 images, 17 pixels apart
constexpr int kLargeBoxScreenWidth = 1024; // wider screens use the large strip
// The box size for a screen of that width: 13, or 16 above 1024 pixels.
int BoxSizeForScreen(int screenWidth);
// An item lower than the box takes the 13-pixel images instead.
BoxSource BoxImageSource(int image, bool radio, int boxSize, int itemHeight);

// ---- Spinner ----
constexpr int kSpinnerHalf = 19;        // each arrow image is 19 x 19
constexpr int kSpinnerStripUp = 66;     // the arrow set in use
constexpr int kSpinnerStripAlt = 67;
// 4 disabled, else focused 2 + pushed 1.
int SpinnerImage(bool disabled, bool focused, bool pushed);

// ---- Status bar ----
constexpr int kLampStrip = 69;
constexpr int kLampPitch = 14;  // cells of 13 x 13, 14 pixels apart
constexpr int kLampSize = 13;
constexpr int kLampPairWidth = 27;
// The cell of the lamp strip whose pair shows transmit and receive.
int LampStartCell(bool transmit, bool receive, bool transmitError, bool receiveError);
// Context help over a status bar pane; 0x50000 for a pane without id.
uint32_t StatusPaneHelpId(int paneId);
constexpr uint32_t kStatusBarHelpId = 0x50000;

// ---- Picture button ----
constexpr int kPictureDefault = 74; // 31 x 28
constexpr int kPictureSmall = 75;   // 24 x 17
int PictureButtonDefaultBitmap(int width, int height);

// ---- Progress bar ----
// The advance rules of the program's progress bars: the bar never moves back,
// stops at 100 % and ignores a total of 0. Clear starts again.
class CProgressMeter {
public:
    // Answers whether the bar must be redrawn (the percentage grew).
    bool SetPos(uint64_t position, uint64_t total, int clientWidth);
    void Clear();
    // A resize: the filled width follows the percentage.
    void Resize(int clientWidth);

    int Percent() const { return m_percent; }
    int HighestPercent() const { return m_highest; }
    int FilledWidth() const { return m_filled; }
    uint64_t Position() const { return m_position; }
    bool IsCreated() const { return m_created; }
    void SetCreated(bool created) { m_created = created; }

private:
    bool m_created = false;
    uint64_t m_position = 0;
    int m_percent = 0;
    int m_highest = 0;
    int m_filled = 0;
};
