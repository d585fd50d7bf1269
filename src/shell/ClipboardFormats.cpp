/*
 * Ties format names to numbers by position: name i has number kFirstClipboardFormatId + i. The
 * numbers live in one shared object that holds zeros until RegisterClipboardFormats fills it, so
 * registration must come before lookups by name. The way back from number to name is plain
 * arithmetic and works without registration.
 */
#include "shell/ClipboardFormats.h"

const std::array<std::string_view, kClipboardFormatCount>& ClipboardFormatNames()
{
    // The order fixes the numbers, so inserting a name in the middle renumbers those after it.
    static const std::array<std::string_view, kClipboardFormatCount> names = {
        "Intercom Keypanel",
        "Intercom Keypanel (Extended)",
        "Intercom Keypanel (with Type Info)",
        "Intercom Keypanel (with Block Info)",
        "Intercom Keypanel (with Key Labels)",
        "Intercom Party Line",
        "Intercom IFB",
        "Intercom IFB Special List",
        "Intercom Special List",
        "Intercom Special List (with Relays)",
        "Intercom GPI Output",
        "Intercom ISO",
        "Intercom Dim Table",
        "Intercom GPI Input",
        "Intercom Assignment Group",
        "Intercom Force/Inhibit Map",
        "Intercom Crosspoint Volumes",
        "Intercom Party Line Volumes",
        "Intercom DMT-102",
        "Intercom UPL Statement",
        "Intercom UPL Resource",
        "Intercom LUMO Card",
        "Intercom Drag-Drop",
        "Intercom RWS-32",
        "Intercom MFL-32",
    };
    return names;
}

namespace {
ClipboardFormatIds& Registered()
{
    static ClipboardFormatIds formats;
    return formats;
}
} // namespace

const ClipboardFormatIds& RegisterClipboardFormats()
{
    ClipboardFormatIds& formats = Registered();
    // Calling this again writes the same numbers, so repeated calls change nothing.
    for (int i = 0; i < kClipboardFormatCount; ++i)
        formats.ids[size_t(i)] = kFirstClipboardFormatId + i;
    return formats;
}

const ClipboardFormatIds& RegisteredClipboardFormats() { return Registered(); }

int ClipboardFormatIds::IdOf(std::string_view name) const
{
    const auto& names = ClipboardFormatNames();
    // On the shared object even a known name gives 0 until the formats are registered.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return ids[i];
    return 0;
}

std::string_view ClipboardFormatName(int id)
{
    // 0xC005 gives index 5, "Intercom Party Line"; 0 gives a negative index and so an empty name.
    const int index = id - kFirstClipboardFormatId;
    if (index < 0 || index >= kClipboardFormatCount)
        return {};
    return ClipboardFormatNames()[size_t(index)];
}
