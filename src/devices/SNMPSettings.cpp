/*
 * Holds the SNMP settings and converts them to and from a fixed-size block protected by a CRC.
 * Decode checks the whole block first, then resets the object and refills it through the same
 * setters and add methods that single edits use, so limits and change marks are handled in one
 * place. Encode writes the fields in block order and may clear the marks. Each address list has a
 * parallel list of marks, and both must be changed together.
 */
#include "devices/SNMPSettings.h"

#include <algorithm>

#include "platform/ByteIO.h"
#include "ui/Crc16.h"
#include "ui/Utilities.h"

CSNMPSettings g_SNMPSettings;

namespace {

constexpr size_t kSystemField = 256;
constexpr size_t kCommunityField = 65;
// The offsets follow from the field sizes: 3 * 256 + 3 * 65 = 963 for the switch byte, one more
// for the traps, then 5 * 4 = 20 bytes for each address list, which puts the CRC at 1004.
constexpr size_t kSwitchOffset = 963;
constexpr size_t kTrapOffset = 964;
constexpr size_t kHostOffset = 984;
constexpr size_t kCrcOffset = 1004;

// Passing changed as false replaces the text but leaves an earlier mark standing; marks are
// dropped only by Clear or by an Encode that clears them.
void SetText(std::string& field, int32_t& mark, int32_t& anyChange, const std::string& text, bool changed)
{
    field = text;
    if (changed) {
        mark = 1;
        anyChange = 1;
    }
}

// The characters of a field up to its first zero byte; a field without one
// gives no more characters than it may hold, as the encoder writes it.
std::string FieldText(std::span<const uint8_t> field, size_t maxChars)
{
    // The last byte of a field is never taken as text: at most 255 of 256 or 64 of 65 characters
    // come back.
    field = field.first(std::min(field.size(), maxChars));
    const auto end = std::find(field.begin(), field.end(), uint8_t(0));
    return std::string(field.begin(), end);
}

// Longer text is cut without notice. Since maxChars is one less than fieldSize at each call, at
// least one zero byte always ends the field.
void WriteField(ByteWriter& w, const std::string& text, size_t maxChars, size_t fieldSize)
{
    const size_t n = std::min(text.size(), maxChars);
    w.bytes(std::span(reinterpret_cast<const uint8_t*>(text.data()), n));
    w.zeros(fieldSize - n);
}

// Zero is refused because it marks an empty slot in the block. Duplicates are accepted, and
// FindAddress then reports the first of them. The mark is pushed with the address so that both
// vectors keep the same length and index.
bool AddAddress(std::vector<uint32_t>& list, std::vector<int32_t>& marks, int32_t& anyChange, uint32_t address,
                bool changed)
{
    if (list.size() >= CSNMPSettings::kMaxAddresses || address == 0)
        return false;
    list.push_back(address);
    marks.push_back(changed ? 1 : 0);
    if (changed)
        anyChange = 1;
    return true;
}

// The entry's own mark goes with it, so a removal is recorded only in anyChange. Later entries
// move down by one, which makes indexes held by a caller out of date.
bool RemoveAddress(std::vector<uint32_t>& list, std::vector<int32_t>& marks, int32_t& anyChange, int index,
                   bool changed)
{
    if (index < 0 || size_t(index) >= list.size())
        return false;
    list.erase(list.begin() + index);
    marks.erase(marks.begin() + index);
    if (changed)
        anyChange = 1;
    return true;
}

int FindAddress(const std::vector<uint32_t>& list, uint32_t address)
{
    const auto it = std::find(list.begin(), list.end(), address);
    return it == list.end() ? -1 : int(it - list.begin());
}

// All five slots are written, unused ones as 0, so the fields behind the list keep their offsets
// however many entries exist.
void WriteAddresses(ByteWriter& w, const std::vector<uint32_t>& list, std::vector<int32_t>& marks, bool clear)
{
    for (size_t i = 0; i < CSNMPSettings::kMaxAddresses; ++i) {
        w.u32be(i < list.size() ? list[i] : 0);
        if (clear && i < marks.size())
            marks[i] = 0;
    }
}

} // namespace

// Assigning a fresh object resets the change marks along with the values.
void CSNMPSettings::Clear()
{
    *this = CSNMPSettings();
}

void CSNMPSettings::SetName(const std::string& t, bool c) { SetText(m_strName, m_bNameChanged, m_bChanged, t, c); }
void CSNMPSettings::SetLocation(const std::string& t, bool c)
{
    SetText(m_strLocation, m_bLocationChanged, m_bChanged, t, c);
}
void CSNMPSettings::SetContact(const std::string& t, bool c)
{
    SetText(m_strContact, m_bContactChanged, m_bChanged, t, c);
}
void CSNMPSettings::SetReadCommunity(const std::string& t, bool c)
{
    SetText(m_strReadCommunity, m_bReadCommunityChanged, m_bChanged, t, c);
}
void CSNMPSettings::SetWriteCommunity(const std::string& t, bool c)
{
    SetText(m_strWriteCommunity, m_bWriteCommunityChanged, m_bChanged, t, c);
}
void CSNMPSettings::SetTrapCommunity(const std::string& t, bool c)
{
    SetText(m_strTrapCommunity, m_bTrapCommunityChanged, m_bChanged, t, c);
}

// An index out of range gives 0, which cannot be mistaken for an entry because AddAddress never
// stores it.
uint32_t CSNMPSettings::GetValidHost(int index) const
{
    return index >= 0 && size_t(index) < m_validHosts.size() ? m_validHosts[size_t(index)] : 0;
}

uint32_t CSNMPSettings::GetTrapTarget(int index) const
{
    return index >= 0 && size_t(index) < m_trapTargets.size() ? m_trapTargets[size_t(index)] : 0;
}

bool CSNMPSettings::AddValidHost(uint32_t a, bool c) { return AddAddress(m_validHosts, m_validHostChanged, m_bChanged, a, c); }
bool CSNMPSettings::RemoveValidHost(int i, bool c)
{
    return RemoveAddress(m_validHosts, m_validHostChanged, m_bChanged, i, c);
}
int CSNMPSettings::FindValidHost(uint32_t a) const { return FindAddress(m_validHosts, a); }
bool CSNMPSettings::AddTrapTarget(uint32_t a, bool c)
{
    return AddAddress(m_trapTargets, m_trapTargetChanged, m_bChanged, a, c);
}
bool CSNMPSettings::RemoveTrapTarget(int i, bool c)
{
    return RemoveAddress(m_trapTargets, m_trapTargetChanged, m_bChanged, i, c);
}
int CSNMPSettings::FindTrapTarget(uint32_t a) const { return FindAddress(m_trapTargets, a); }

size_t CSNMPSettings::Decode(std::span<const uint8_t> block, bool changed)
{
    if (block.size() < kBlockSize)
        return 0;
    block = block.first(kBlockSize);
    // The check runs over the data together with its stored CRC, where 0 means intact. It must
    // come before Clear so that a damaged block leaves the current settings alone.
    if (CRC16Check(block) != 0)
        return 0;
    Clear();
    SetName(FieldText(block.subspan(0, kSystemField), CSNMPSettings::kSystemTextChars), changed);
    SetLocation(FieldText(block.subspan(256, kSystemField), CSNMPSettings::kSystemTextChars), changed);
    SetContact(FieldText(block.subspan(512, kSystemField), CSNMPSettings::kSystemTextChars), changed);
    SetReadCommunity(FieldText(block.subspan(768, kCommunityField), CSNMPSettings::kCommunityChars), changed);
    SetWriteCommunity(FieldText(block.subspan(833, kCommunityField), CSNMPSettings::kCommunityChars), changed);
    SetTrapCommunity(FieldText(block.subspan(898, kCommunityField), CSNMPSettings::kCommunityChars), changed);
    // The raw byte is kept here; Encode reduces any nonzero value to 1.
    m_bUseValidHosts = block[kSwitchOffset];
    // The setters above mark only their own fields, so the switch needs its mark set by hand.
    if (changed) {
        m_bChanged = 1;
        m_bUseValidHostsChanged = 1;
    }
    ByteReader traps(block.subspan(kTrapOffset, 4 * kMaxAddresses));
    for (size_t i = 0; i < kMaxAddresses; ++i)
        AddTrapTarget(traps.u32be(), changed); // zero words are skipped: the list closes up
    ByteReader hosts(block.subspan(kHostOffset, 4 * kMaxAddresses));
    for (size_t i = 0; i < kMaxAddresses; ++i)
        AddValidHost(hosts.u32be(), changed);
    return kBlockSize;
}

size_t CSNMPSettings::Encode(std::span<uint8_t> out, bool clearChanges)
{
    if (out.size() < kBlockSize)
        return 0;
    ByteWriter w(out.first(kBlockSize));
    WriteField(w, m_strName, kSystemTextChars, kSystemField);
    WriteField(w, m_strLocation, kSystemTextChars, kSystemField);
    WriteField(w, m_strContact, kSystemTextChars, kSystemField);
    WriteField(w, m_strReadCommunity, kCommunityChars, kCommunityField);
    WriteField(w, m_strWriteCommunity, kCommunityChars, kCommunityField);
    WriteField(w, m_strTrapCommunity, kCommunityChars, kCommunityField);
    w.u8(m_bUseValidHosts ? 1 : 0);
    WriteAddresses(w, m_trapTargets, m_trapTargetChanged, clearChanges);
    WriteAddresses(w, m_validHosts, m_validHostChanged, clearChanges);
    // This has to follow all the field writes, since the CRC covers the 1004 bytes before it.
    CRC16Check(out, kCrcOffset, true);
    if (clearChanges) {
        m_bChanged = m_bNameChanged = m_bLocationChanged = m_bContactChanged = 0;
        m_bReadCommunityChanged = m_bWriteCommunityChanged = m_bTrapCommunityChanged = 0;
        m_bUseValidHostsChanged = 0;
    }
    return kBlockSize;
}

uint32_t SNMPTypedAddress(const std::string& text)
{
    std::string copy = text;
    const uint32_t address = StringToIPAddress(copy);
    // Both failure and the all-ones address end up as 0, the value that AddValidHost and
    // AddTrapTarget refuse.
    return address == kInvalidIPAddress ? 0 : address;
}
