/*
 * Holds two lines of text and moves them to and from a record made of a line count, a line width,
 * the characters and two zeros. Each path that stores new text pads or cuts it to 40 characters,
 * and Encode relies on this: it writes each line at its own length under a header that says 40.
 */
#include "resources/KPScreenSaver.h"

#include <algorithm>

#include "platform/ByteIO.h"
#include "icom/Rights.h"

namespace {

std::string FitLine(std::string_view text)
{
    // Without a zero, find gives npos, the largest size_t, so end becomes 40. For "ON AIR" the
    // text's own size then limits the copy to 6 characters, and resize adds 34 blanks.
    const size_t end = std::min(text.find('\0'), CKPScreenSaver::kLineWidth);
    std::string line(text.substr(0, std::min(end, text.size())));
    line.resize(CKPScreenSaver::kLineWidth, ' ');
    return line;
}

} // namespace

CKPScreenSaver::CKPScreenSaver()
{
    lines.fill(std::string(kLineWidth, ' '));
}

CKPScreenSaver& CKPScreenSaver::operator=(const CKPScreenSaver& source)
{
    if (&source == this)
        return *this;
    AssignState(source);
    lines = source.lines;
    lineChanged = source.lineChanged;
    return *this;
}

std::string CKPScreenSaver::GetText(int line) const
{
    return line >= 0 && line < kLines ? lines[size_t(line)] : std::string();
}

void CKPScreenSaver::SetText(std::string_view text, int line, int markChanged)
{
    if (line < 0 || line >= kLines || text == lines[size_t(line)])
        return;
    lines[size_t(line)] = FitLine(text);
    if (markChanged) {
        lineChanged[size_t(line)] = 1;
        SetModified();
    }
}

void CKPScreenSaver::ClearChanges()
{
    CIcomObject::ClearChanges();
    lineChanged.fill(0);
}

int CKPScreenSaver::Decode(std::span<const uint8_t> record, int, int, int, int, int asEdit, const CIntercom&)
{
    if (record.size() < kRecordSize)
        return kDecodeShortRecord;
    if (asEdit) {
        if (!CurrentRights().IsRightHeld("KP.Screen.Saver"))
            return 0;
        lineChanged.fill(1);
        SetModified();
    }
    const int count = std::min<int>(record[0], kLines);
    // The width is also the distance between lines: with 20 the second line starts at byte 2 + 20
    // = 22.
    const size_t width = std::min<size_t>(record[1], kLineWidth);
    for (int line = 0; line < kLines; ++line) {
        if (line >= count) {
            lines[size_t(line)] = std::string(kLineWidth, ' ');
            continue;
        }
        // Two lines of at most 40 characters always fit in the 84 bytes.
        const auto bytes = record.subspan(2 + size_t(line) * width, width);
        std::string text(bytes.begin(), bytes.end());
        text.resize(kLineWidth, ' ');
        lines[size_t(line)] = text;
    }
    return 1;
}

bool CKPScreenSaver::Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom)
{
    const size_t size = RecordSize(form, icom);
    if (out.size() < size)
        return false;
    const bool wide = size == kWideRecordSize;
    ByteWriter w(out.first(size));
    w.u8(kLines);
    w.u8(uint8_t(kLineWidth));
    for (const std::string& line : lines) {
        for (char c : line) {
            // The high byte repeats the sign of the character: 0x41 goes out as 00 41, 0xE9 as FF
            // E9.
            if (wide)
                w.u8(uint8_t(c) < 0x80 ? 0x00 : 0xFF);
            w.u8(uint8_t(c));
        }
    }
    // 2 + 2 * 40 + 2 gives the 84 bytes, 2 + 2 * 80 + 2 the wide 164.
    w.zeros(2);
    if (clearChanges)
        ClearChanges();
    return true;
}
