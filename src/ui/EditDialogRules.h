#pragma once
// What the resource edit dialogs decide about their shared fields: the
// input and output port numbers typed or picked, and the three scroll-enable
// boxes of assignable items. The dialogs only ask and show.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// String numbers of the edit dialogs and the membership views.
namespace EditStr {
constexpr int BadInputNumber = 4521;  // "That is not a valid input number, please try again."
constexpr int BadOutputNumber = 4522; // "That is not a valid output number, please try again."
constexpr int Any = 4885;             // "ANY"
constexpr int Enabled = 4689;         // the local box's caption on intercoms without program scroll lists
constexpr int ByNumber = 4712;        // the pick-list order preference's "by number" entry
constexpr int NumberRange = 61713;    // the framework's own range message
} // namespace EditStr

// The input port that stands for any port.
constexpr int kAnyInputPort = -1;

// A whole decimal number between optional blanks, with an optional sign;
// false for anything else (no digits, other characters, beyond 32 bits).
bool ParseDecimalField(std::string_view text, int64_t& value);

// What a port field's text makes of the port it holds.
struct PortFieldVerdict {
    enum Outcome { Keep, Take, Refuse };
    Outcome outcome = Keep;
    int value = 0; // the port for Take
    bool operator==(const PortFieldVerdict&) const = default;
};

// The input port field on losing the focus: 0 (no port) to portCount, or
// "ANY" (anyText) while the dialog allows it; a negative number counts as
// above the port count. The number already held is kept, not taken again.
PortFieldVerdict JudgeInputPortText(std::string_view text, int portCount, bool anyAllowed, int current,
                                    std::string_view anyText);

// The output port field when the dialog's data is saved: 0 to portCount;
// with rightsChecked a different nonzero port must be one portAllowed
// answers true for (the one already held may stay).
PortFieldVerdict JudgeOutputPortText(std::string_view text, int portCount, int current, bool rightsChecked,
                                     const std::function<bool(int)>& portAllowed);

// The text a port field shows: "ANY" for the any-port input, else the number.
std::string PortFieldText(int port, std::string_view anyText);

// ---- Scroll-enable boxes ----

// Kinds whose items appear in the keypanel scroll lists.
bool IsScrollCapableKind(int kind);

// The three boxes in the order the dialogs list them.
enum class ScrollBox { Local, Trunk, Program };
// The flag bit a box stands for (local 0x01, trunk 0x02, program 0x04).
uint8_t ScrollBoxBit(ScrollBox box);
// The access mode the user's right is asked with (local 0, trunk 1, program 2).
int ScrollBoxAccess(ScrollBox box);

struct ScrollBoxLook {
    bool checked = false;  // the item is in the list: its flag bit is clear
    bool modified = false; // the bit has a pending change
    bool locked = false;
    bool operator==(const ScrollBoxLook&) const = default;
};
// itemRestricted: the item is nonzero and restricted for the user, which
// locks every box; otherwise accessAllowed decides for this box alone.
ScrollBoxLook ScrollBoxLookOf(ScrollBox box, uint8_t flags, uint8_t changed, bool itemRestricted,
                              bool accessAllowed);
