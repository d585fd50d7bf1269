#pragma once
// The program's 25 clipboard formats (keypanels, panels, resources and drag
// and drop), registered by name at start-up in this order. A registered
// format is a number; the GUI carries format n as its own MIME type.

#include <array>
#include <string_view>

constexpr int kClipboardFormatCount = 25;
// Registered format numbers start here, as the platform numbers the formats
// it registers by name; 0 stays "no format" for the views' format lists.
constexpr int kFirstClipboardFormatId = 0xC000;

// The names, in registration order ("Intercom Keypanel" first).
const std::array<std::string_view, kClipboardFormatCount>& ClipboardFormatNames();

// The format numbers the application hands to the views, in name order.
struct ClipboardFormatIds {
    std::array<int, kClipboardFormatCount> ids{};
    // The number of a registered name; 0 when the name is not one of ours.
    int IdOf(std::string_view name) const;
};
// Registers the names (once per run) and answers their numbers.
const ClipboardFormatIds& RegisterClipboardFormats();
// The numbers registered at start-up; all 0 before.
const ClipboardFormatIds& RegisteredClipboardFormats();
// The name of a format number; empty for numbers we did not register.
std::string_view ClipboardFormatName(int id);
