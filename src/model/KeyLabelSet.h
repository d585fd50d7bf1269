#pragma once
// The 8-character key labels of one keypanel, by setup page and key, with
// the record in which they travel apart from the keypanel record.

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

class CIntercom;

class CKeyLabelSet {
public:
    static constexpr int kLabelLength = 8;
    static constexpr size_t kHeaderSize = 4;
    static constexpr size_t kEntrySize = 10;

    // The label of a key, when it has one.
    bool GetLabel(int page, int key, std::string& label) const;
    bool HasLabel(int page, int key) const;
    // Stores the label (cut or padded with spaces to 8 characters); true when
    // it was new or differed. Pages and keys outside 0..255 are refused.
    bool SetLabel(std::string_view label, int page, int key);
    // false when the key had no label.
    bool RemoveLabel(int page, int key);
    void RemoveAll() { m_labels.clear(); }
    int GetCount() const { return int(m_labels.size()); }

    // Adds the entries of a label record (port, count, then page, key and 8
    // characters each), replacing labels of the same page and key and keeping
    // the others. Answers the bytes consumed; a record shorter than its count
    // says is refused whole: nothing is added and the answer is
    // kDecodeShortRecord.
    int Read(std::span<const uint8_t> record);

    // Size of the record Write produces: only labels on pages and keys the
    // description has go out.
    size_t RecordSize(const CIntercom& icom) const;
    // Writes the record for port, page by page and key by key; answers the
    // bytes written, 0 (nothing written) when out is too small.
    size_t Write(int port, std::span<uint8_t> out, const CIntercom& icom) const;

private:
    // The one packing of a label's place in the map; every access goes
    // through it. -1 for a page or key that no record can carry.
    static int64_t LabelKey(int page, int key);
    // Labels Write puts out, in record order.
    template <typename Fn> void ForEachWritten(const CIntercom& icom, Fn fn) const;

    std::map<int64_t, std::string> m_labels;
};
