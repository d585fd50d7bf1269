/*
 * Stores key labels in a map and converts them to and from the label record. Read and the setters
 * pack page and key through LabelKey, and the writing side looks labels up by the same packing.
 * RecordSize and Write share ForEachWritten, so the size, the count and the entries agree.
 */
#include "model/KeyLabelSet.h"

#include "icom/IcomObject.h"
#include "platform/ByteIO.h"
#include "icom/Intercom.h"

// Page 2, key 3 packs to 3 * 256 + 2 = 770. The key is the higher part, so the map runs key by
// key, not in record order. The -1 is never stored, which lets lookups and removals pass it on and
// simply find nothing.
int64_t CKeyLabelSet::LabelKey(int page, int key)
{
    // Page and key each travel as one byte.
    if (page < 0 || page > 255 || key < 0 || key > 255)
        return -1;
    return int64_t(key) << 8 | page;
}

bool CKeyLabelSet::GetLabel(int page, int key, std::string& label) const
{
    const auto it = m_labels.find(LabelKey(page, key));
    if (it == m_labels.end())
        return false;
    label = it->second;
    return true;
}

bool CKeyLabelSet::HasLabel(int page, int key) const { return m_labels.count(LabelKey(page, key)) != 0; }

bool CKeyLabelSet::SetLabel(std::string_view label, int page, int key)
{
    const int64_t place = LabelKey(page, key);
    if (place < 0)
        return false;
    std::string fitted(label.substr(0, kLabelLength));
    fitted.resize(kLabelLength, ' ');
    // try_emplace gets a copy of fitted, so the text is still whole for the comparison and the
    // move below.
    const auto [it, added] = m_labels.try_emplace(place, fitted);
    if (added)
        return true;
    if (it->second == fitted)
        return false;
    it->second = std::move(fitted);
    return true;
}

bool CKeyLabelSet::RemoveLabel(int page, int key) { return m_labels.erase(LabelKey(page, key)) != 0; }

int CKeyLabelSet::Read(std::span<const uint8_t> record)
{
    ByteReader in(record);
    in.skip(2); // the port number belongs to the caller
    const uint16_t count = in.u16be();
    // The full length is tested before the first entry is stored: a count of 3 needs 30 bytes
    // after the header. Bytes beyond that are ignored, and a place named twice keeps the later
    // label.
    if (in.failed() || in.remaining() < size_t(count) * kEntrySize)
        return kDecodeShortRecord;
    for (int i = 0; i < count; ++i) {
        const int page = in.u8();
        const int key = in.u8();
        // The characters are taken as they stand.
        m_labels[LabelKey(page, key)] = in.text(kLabelLength);
    }
    return int(kHeaderSize + kEntrySize * count);
}

template <typename Fn> void CKeyLabelSet::ForEachWritten(const CIntercom& icom, Fn fn) const
{
    // The walk goes by page and then key, because the map's own order differs. The 255 limits keep
    // both within their record bytes.
    for (int page = 0; page < icom.pagesPerPort && page <= 255; ++page)
        for (int key = 0; key < icom.keysPerPage && key <= 255; ++key)
            if (const auto it = m_labels.find(LabelKey(page, key)); it != m_labels.end())
                fn(page, key, it->second);
}

size_t CKeyLabelSet::RecordSize(const CIntercom& icom) const
{
    size_t count = 0;
    ForEachWritten(icom, [&](int, int, const std::string&) { ++count; });
    return kHeaderSize + kEntrySize * count;
}

size_t CKeyLabelSet::Write(int port, std::span<uint8_t> out, const CIntercom& icom) const
{
    const size_t size = RecordSize(icom);
    if (out.size() < size)
        return 0;
    ByteWriter w(out.first(size));
    w.u16be(uint16_t(port));
    // The count is that of the entries that follow, so that a reader never
    // runs past them: labels on pages or keys the intercom lacks stay home.
    w.u16be(uint16_t((size - kHeaderSize) / kEntrySize));
    ForEachWritten(icom, [&](int page, int key, const std::string& label) {
        w.u8(uint8_t(page));
        w.u8(uint8_t(key));
        w.text(label, kLabelLength);
    });
    return w.ok() ? size : 0;
}
