/*
 * Serves the keypanel texts over the emulated wire: Read builds a reply from the held arrays, and
 * Apply parses a write and changes them. Both start with ReadRange; Apply then lets PresentItems
 * cut the payload into one span per present item and stores each through PutText. The setters use
 * PutText too, so a text set by a test and one written over the wire are held in the same form.
 */
#include "emulator/EmuKeypanelTexts.h"

#include <algorithm>
#include <span>

#include "emulator/EmuSetupStore.h"

namespace {

// Codes as the frame carries them; each write code is its read code plus one.
constexpr int kReadSaver = 203;
constexpr int kWriteSaver = 204;
constexpr int kReadMenu = 207;
constexpr int kWriteMenu = 208;
constexpr int kReadSystem = 255;
constexpr int kWriteSystem = 256;

// The range every one of these messages starts with: first item - 1 (15
// bits) and the count.
struct Range {
    int first = 0; // from 1
    int count = 0;
};

// The top bit of the first word is masked off: 80 01 00 02 gives first 2, count 2. The count is
// not checked here, so it may be 0 or run past the items held.
bool ReadRange(std::span<const uint8_t> data, Range& range)
{
    if (data.size() < 4)
        return false;
    range.first = ((data[0] << 8 | data[1]) & 0x7FFF) + 1;
    range.count = data[2] << 8 | data[3];
    return true;
}

template <size_t N>
void PutText(std::array<uint8_t, N>& field, std::span<const uint8_t> bytes)
{
    // Clearing first keeps the tail of a longer old text from showing behind a shorter new one. A
    // text that fills the field has no zero after it.
    field.fill(0);
    std::copy_n(bytes.begin(), std::min(bytes.size(), N), field.begin());
}

template <size_t N>
void PutText(std::array<uint8_t, N>& field, const std::string& text)
{
    PutText(field, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// The items a presence-bitmap write carries: each present item's width bytes,
// in item order. False when an item lies outside 1..items or bytes are short.
bool PresentItems(std::span<const uint8_t> rest, const Range& range, int items, size_t width,
                  std::vector<std::pair<int, std::span<const uint8_t>>>& out)
{
    // One bit per item of the range, lowest bit first, in whole bytes: a count of 2 takes one
    // byte, 9 takes two.
    const size_t bitmapBytes = (size_t(range.count) + 7) / 8;
    if (rest.size() < bitmapBytes)
        return false;
    const auto bitmap = rest.first(bitmapBytes);
    size_t at = bitmapBytes;
    for (int k = 0; k < range.count; ++k) {
        // An absent item takes no payload bytes, so at stays put. With first 1, count 2 and bitmap
        // 02, the first width bytes after the bitmap belong to item 2.
        if (!(bitmap[size_t(k) / 8] & (1u << (k % 8))))
            continue;
        const int item = range.first + k;
        // On failure out may already hold earlier items, so callers use it only after true. The
        // subtraction cannot wrap, because at never passes rest.size().
        if (item > items || rest.size() - at < width)
            return false;
        // The span points into the write's own data and is valid only as long as that data lives.
        out.emplace_back(item, rest.subspan(at, width));
        at += width;
    }
    return true;
}

} // namespace

// Keep this list in step with the switch in Read, which gives an empty reply for any other code.
bool EmuKeypanelTexts::AnswersRead(int code)
{
    return code == kReadSaver || code == kReadMenu || code == kReadSystem;
}

std::vector<uint8_t> EmuKeypanelTexts::Read(const EmuFrame& request) const
{
    Range range;
    if (!ReadRange(request.data, range))
        return {};
    std::vector<uint8_t> reply;
    switch (request.code) {
    case kReadSaver:
        if (range.first != 1)
            return {};
        // Line count and width come before the text, so the reply is 2 + 2 * 40 = 82 bytes.
        reply = {uint8_t(kSaverLines), uint8_t(kSaverLineWidth)};
        for (const auto& line : m_saver)
            reply.insert(reply.end(), line.begin(), line.end());
        return reply;
    case kReadMenu:
        // Refuses a range that runs past the last password: first 2 with count 2 ends at item 3
        // and gets an empty reply.
        if (range.first + range.count - 1 > kMenuPasswords)
            return {};
        for (int i = 0; i < range.count; ++i)
            reply.insert(reply.end(), m_menu[size_t(range.first - 1 + i)].begin(),
                         m_menu[size_t(range.first - 1 + i)].end());
        return reply;
    case kReadSystem:
        if (range.first != 1 || range.count != 1)
            return {};
        return {m_system.begin(), m_system.end()};
    default:
        return {};
    }
}

void EmuKeypanelTexts::Apply(const EmuWrite& write)
{
    const std::span<const uint8_t> data(write.data);
    Range range;
    if (!ReadRange(data, range))
        return;
    std::vector<std::pair<int, std::span<const uint8_t>>> items;
    switch (write.code) {
    case kWriteMenu:
        if (PresentItems(data.subspan(4), range, kMenuPasswords, kMenuPasswordWidth, items))
            for (const auto& [item, bytes] : items)
                PutText(m_menu[size_t(item - 1)], bytes);
        return;
    case kWriteSystem:
        if (PresentItems(data.subspan(4), range, 1, kSystemPasswordWidth, items))
            for (const auto& [item, bytes] : items)
                PutText(m_system, bytes);
        return;
    case kWriteSaver: {
        // Range, line count and width, then the bitmap and item 1's lines.
        if (data.size() < 6 || data[4] > kSaverLines)
            return;
        const size_t lines = data[4];
        const size_t width = data[5];
        // The whole saver is a single item, lines * width bytes long. An empty bitmap is well
        // formed but yields no item, so front() needs the second check.
        if (!PresentItems(data.subspan(6), range, 1, lines * width, items) || items.empty())
            return;
        // The sender's width may differ from the field's: two lines of 20 bytes are each zero
        // padded to 40. With one line sent, the second keeps its text.
        for (size_t line = 0; line < lines; ++line)
            PutText(m_saver[line], items.front().second.subspan(line * width, width));
        return;
    }
    default:
        return;
    }
}

std::vector<uint8_t> EmuKeypanelTexts::MenuPassword(int item) const
{
    // Items count from 1 here but lines from 0 in SaverLine, hence the different bounds and the
    // item - 1 index.
    if (item < 1 || item > kMenuPasswords)
        return {};
    return {m_menu[size_t(item - 1)].begin(), m_menu[size_t(item - 1)].end()};
}

std::vector<uint8_t> EmuKeypanelTexts::SystemPassword() const
{
    return {m_system.begin(), m_system.end()};
}

std::vector<uint8_t> EmuKeypanelTexts::SaverLine(int line) const
{
    if (line < 0 || line >= kSaverLines)
        return {};
    return {m_saver[size_t(line)].begin(), m_saver[size_t(line)].end()};
}

// An item out of range is ignored without notice, as is a line in SetSaverLine.
void EmuKeypanelTexts::SetMenuPassword(int item, const std::string& text)
{
    if (item >= 1 && item <= kMenuPasswords)
        PutText(m_menu[size_t(item - 1)], text);
}

void EmuKeypanelTexts::SetSystemPassword(const std::string& text)
{
    PutText(m_system, text);
}

void EmuKeypanelTexts::SetSaverLine(int line, const std::string& text)
{
    if (line >= 0 && line < kSaverLines)
        PutText(m_saver[size_t(line)], text);
}
