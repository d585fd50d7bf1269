#pragma once
// A setup for the emulated intercom whose every item differs from the
// program's defaults, for whole ONLINE reads: alphas, descriptions, IFBs,
// ISOs, GPI outputs and inputs, party line and special list members and UPL
// statements, each a pure function of its kind and item number so that a
// test can compare the document with it item by item. Installed as read
// handlers; the sizes come from the emulator's hello, and ranges are read in
// the width the request carries (one byte each, or two with the wide item
// numbers).

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "emulator/IntercomEmulator.h"
#include "icom/KeyAssn.h"
#include "resources/UPLStatement.h"
#include "icom/Intercom.h"

// The description text width.
inline constexpr size_t kEmuSeedDescWidth = 24;

// Alpha of an item: a letter for the kind, then the item number.
inline std::string EmuSeedAlpha(int kind, int item, int size)
{
    char text[16];
    std::snprintf(text, sizeof text, "%c%07d", 'A' + kind % 26, item);
    std::string s(text);
    // Keep the letter and the last size - 1 digits.
    return s.substr(0, 1) + s.substr(s.size() - size_t(size - 1));
}

inline std::string EmuSeedDescription(int kind, int item)
{
    char text[32];
    std::snprintf(text, sizeof text, "Seeded kind %02d item %04d", kind % 100, item % 10000);
    std::string s(text);
    s.resize(kEmuSeedDescWidth, ' ');
    return s;
}

// Port references travel one lower than the port; items get ports spread
// over the intercom so that neighbours differ.
inline uint16_t EmuSeedPortWire(int item, int salt, int ports)
{
    return uint16_t((item * 7 + salt * 13) % (ports > 0 ? ports : 1));
}

inline std::vector<uint8_t> EmuSeedU16(std::initializer_list<uint16_t> values)
{
    std::vector<uint8_t> out;
    for (uint16_t v : values) {
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v));
    }
    return out;
}

// IFB: input, output, tone ports.
inline std::vector<uint8_t> EmuSeedIfb(int item, int ports)
{
    return EmuSeedU16({EmuSeedPortWire(item, 1, ports), EmuSeedPortWire(item, 2, ports), EmuSeedPortWire(item, 3, ports)});
}
// ISO: output port.
inline std::vector<uint8_t> EmuSeedIso(int item, int ports)
{
    return EmuSeedU16({EmuSeedPortWire(item, 4, ports)});
}
// GPI output: input port (every fifth follows any port, FF FE), output port.
inline std::vector<uint8_t> EmuSeedGpo(int item, int ports)
{
    const uint16_t input = item % 5 == 0 ? 0xFFFE : EmuSeedPortWire(item, 5, ports);
    return EmuSeedU16({input, EmuSeedPortWire(item, 6, ports)});
}
// GPI input: port, key, key type as the wire numbers it (0 talk, 1 listen, 2 none).
inline std::vector<uint8_t> EmuSeedGpi(int item, int ports)
{
    auto out = EmuSeedU16({EmuSeedPortWire(item, 7, ports), uint16_t(item % 16)});
    out.push_back(uint8_t(item % 3));
    return out;
}
// Party line membership code of a port: 0 none, 1 local and trunk, 2 local, 3 trunk.
inline int EmuSeedPartyLineCode(int list, int port)
{
    return (list * 3 + port) % 4;
}
inline bool EmuSeedSpecialListMember(int list, int port)
{
    return (list + port) % 3 == 0;
}
// UPL statement record: every other one enabled.
inline std::vector<uint8_t> EmuSeedUpl(int item)
{
    CUPLStatement statement;
    statement.enabled = item % 2;
    std::vector<uint8_t> record(CUPLStatement::kRecordSize);
    // A description of its own: the program's current one is the window
    // thread's, and this runs on the emulator's thread.
    static const CIntercom icom;
    statement.Encode(record, 0, 0, icom);
    return record;
}

// Key assignment of a keypanel key (talk levels, or the listen level):
// another port each, so that no two neighbouring keys agree.
inline KeyAssn EmuSeedKey(int port, int page, int key, int level, bool talk, int ports)
{
    const int n = (port * 5 + page * 16 + key + level * 3 + (talk ? 0 : 7)) % (ports > 0 ? ports : 1);
    return KeyAssn{0, uint16_t(n + 1), 0};
}
// The keys of a port as an intercom without setup pages sends them: four
// pages, each 16 keys of two talk levels, then the 16 listen levels.
inline constexpr int kEmuSeedKeyPages = 4;
inline constexpr int kEmuSeedKeysPerPage = 16;
inline std::vector<uint8_t> EmuSeedKeysReply(int port, int ports)
{
    std::vector<uint8_t> out;
    const auto add = [&out](const KeyAssn& a) {
        const auto w = a.PackWire();
        out.insert(out.end(), w.begin(), w.end());
    };
    for (int page = 0; page < kEmuSeedKeyPages; ++page) {
        for (int key = 0; key < kEmuSeedKeysPerPage; ++key)
            for (int level = 0; level < 2; ++level)
                add(EmuSeedKey(port, page, key, level, true, ports));
        for (int key = 0; key < kEmuSeedKeysPerPage; ++key)
            add(EmuSeedKey(port, page, key, 0, false, ports));
    }
    return out;
}

// The crosspoint gain table: twelve levels, unity (4096) at index 3 and
// mute (0) last; each entry the mixer value and a 4-character alpha.
inline constexpr int kEmuSeedGainCount = 12;
inline uint16_t EmuSeedGainValue(int index)
{
    return index == kEmuSeedGainCount - 1 ? 0 : uint16_t(4096 * 8 >> index);
}
inline std::string EmuSeedGainAlpha(int index)
{
    char text[16];
    std::snprintf(text, sizeof text, "G%03d", index % 1000);
    return text;
}
inline std::vector<uint8_t> EmuSeedGainTable()
{
    std::vector<uint8_t> out = EmuSeedU16({uint16_t(kEmuSeedGainCount)});
    for (int i = 0; i < kEmuSeedGainCount; ++i) {
        const auto value = EmuSeedU16({EmuSeedGainValue(i)});
        const std::string alpha = EmuSeedGainAlpha(i);
        out.insert(out.end(), value.begin(), value.end());
        out.insert(out.end(), alpha.begin(), alpha.end());
    }
    return out;
}

// The capability reply setting the given capability bits.
inline std::vector<uint8_t> EmuCapabilityReply(std::initializer_list<int> capabilities)
{
    std::vector<uint8_t> bits(13, 0);
    for (int c : capabilities) {
        int r = -1;
        if ((c >= 0 && c <= 14) || (c >= 16 && c <= 20))
            r = c;
        else if (c == 15)
            r = 22;
        else if ((c >= 21 && c <= 32) || (c >= 34 && c <= 100))
            r = c + 2;
        if (r >= 0)
            bits[size_t(r / 8)] |= uint8_t(1u << (r % 8));
    }
    return bits;
}

namespace emu_seed_detail {
struct Range {
    uint32_t list = 0, first = 0, count = 0;
    bool ok = false;
};
inline uint32_t U16(const std::vector<uint8_t>& d, size_t at)
{
    return uint32_t(d[at] << 8 | d[at + 1]);
}
// first, count: one byte each, or two.
inline Range ItemRange(const std::vector<uint8_t>& d)
{
    Range r;
    if (d.size() == 2)
        r = {0, d[0], d[1], true};
    else if (d.size() == 4)
        r = {0, U16(d, 0), U16(d, 2), true};
    return r;
}
// list (one byte or two), first and count of two bytes.
inline Range ListRange(const std::vector<uint8_t>& d)
{
    Range r;
    if (d.size() == 5)
        r = {d[0], U16(d, 1), U16(d, 3), true};
    else if (d.size() == 6)
        r = {U16(d, 0), U16(d, 2), U16(d, 4), true};
    return r;
}
inline EmuHandler Records(std::vector<uint8_t> (*entry)(int, int), int ports)
{
    return [entry, ports](EmuSetupStore&, const EmuFrame& request) {
        EmuAnswer answer;
        const Range r = ItemRange(request.data);
        for (uint32_t i = 0; r.ok && i < r.count; ++i) {
            const auto e = entry(int(r.first + i + 1), ports);
            answer.data.insert(answer.data.end(), e.begin(), e.end());
        }
        return answer;
    };
}
} // namespace emu_seed_detail

// The alpha reads (byte 0 matrix, then kind << 12 | first - 1, selector <<
// 12 | count), each alpha text(kind, item, size): the seeded alphas unless
// a test gives others.
inline EmuHandler EmuSeedAlphaReads(int alphaSize,
                                    std::function<std::string(int kind, int item, int size)> text = EmuSeedAlpha)
{
    using emu_seed_detail::U16;
    return [alphaSize, text = std::move(text)](EmuSetupStore&, const EmuFrame& request) {
        EmuAnswer answer;
        const auto& d = request.data;
        if (d.size() < 5)
            return answer;
        const int kind = int(d[1] >> 4);
        const int first = int(U16(d, 1) & 0xFFF) + 1;
        const int selector = d[3] >> 4;
        const int count = int(U16(d, 3) & 0x3FF);
        const int size = selector == 1 ? 4 : selector == 2 ? 6 : selector == 3 ? 8 : alphaSize;
        const int last = first + count - 1;
        answer.data = EmuSeedU16({uint16_t(last)});
        for (int item = first; item <= last; ++item) {
            const std::string alpha = text(kind, item, size);
            answer.data.insert(answer.data.end(), alpha.begin(), alpha.end());
        }
        return answer;
    };
}

// Installs the seeded reads on emu, and a capability reply with the given
// bits (read when the hello asks for it).
inline void EmuSeedSetup(IntercomEmulator& emu, std::initializer_list<int> capabilities)
{
    using namespace emu_seed_detail;
    const EmuHelloConfig hello = emu.Hello();
    const int ports = hello.numPorts;
    const int alphaSize = hello.alphaSize ? hello.alphaSize : 4;
    emu.SetReply(93, EmuCapabilityReply(capabilities));
    emu.SetReply(96, EmuSeedGainTable());

    emu.SetHandler(9, EmuSeedAlphaReads(alphaSize));
    // Descriptions: kind, first - 1, count.
    emu.SetHandler(78, [](EmuSetupStore&, const EmuFrame& request) {
        EmuAnswer answer;
        const auto& d = request.data;
        if (d.size() < 5)
            return answer;
        const int kind = d[0] & 0x7F;
        const uint32_t first = U16(d, 1) + 1, count = U16(d, 3);
        for (uint32_t item = first; item < first + count; ++item) {
            const std::string text = EmuSeedDescription(kind, int(item));
            answer.data.insert(answer.data.end(), text.begin(), text.end());
        }
        return answer;
    });
    emu.SetHandler(13, Records(EmuSeedIfb, ports));
    emu.SetHandler(15, Records(EmuSeedIso, ports));
    emu.SetHandler(11, Records(EmuSeedGpo, ports));
    emu.SetHandler(65, Records(EmuSeedGpi, ports));
    emu.SetHandler(129, Records([](int item, int) { return EmuSeedUpl(item); }, ports));
    // Keys of one port: port - 1 in the first two bytes.
    emu.SetHandler(27, [ports](EmuSetupStore&, const EmuFrame& request) {
        EmuAnswer answer;
        if (request.data.size() >= 2)
            answer.data = EmuSeedKeysReply(int(U16(request.data, 0)) + 1, ports);
        return answer;
    });
    emu.SetHandler(17, [](EmuSetupStore&, const EmuFrame& request) {
        EmuAnswer answer;
        const Range r = ListRange(request.data);
        if (!r.ok)
            return answer;
        answer.data.assign((r.count + 3) / 4, 0);
        for (uint32_t i = 0; i < r.count; ++i)
            answer.data[i / 4] |= uint8_t(EmuSeedPartyLineCode(int(r.list + 1), int(r.first + i + 1)) << (2 * (i % 4)));
        return answer;
    });
    emu.SetHandler(19, [](EmuSetupStore&, const EmuFrame& request) {
        EmuAnswer answer;
        const Range r = ListRange(request.data);
        if (!r.ok)
            return answer;
        answer.data.assign((r.count + 7) / 8, 0);
        for (uint32_t i = 0; i < r.count; ++i)
            if (EmuSeedSpecialListMember(int(r.list + 1), int(r.first + i + 1)))
                answer.data[i / 8] |= uint8_t(1u << (i % 8));
        return answer;
    });
}

// ---- more kinds: trims, scroll flags, ISO self, VOX, DIM tables, IFB
// special lists, special list functions, forces and inhibits, assignment
// groups, DMT-102, RWS-32 and MFL-32 panels ----
// Installed on top of EmuSeedSetup by EmuSeedMoreKinds.

// The resource kinds that carry scroll flags, as the scroll flag request
// names them.
inline constexpr int kEmuSeedScrollKinds[] = {0, 1, 2, 3, 4, 5, 9, 13, 14};

// Trims of a port: input then output gain, away from the unity trims.
inline std::vector<uint8_t> EmuSeedTrims(int port, int)
{
    return {uint8_t(20 + (port * 11) % 200), uint8_t(30 + (port * 17) % 190)};
}
// Scroll flags of an item: the four low bits, every mix in turn.
inline uint8_t EmuSeedScrollFlags(int kind, int item)
{
    return uint8_t((kind * 5 + item) % 16);
}
inline bool EmuSeedIsoSelf(int item)
{
    return item % 3 == 1;
}

// VOX of a port: enable, threshold, hold time (tenths of a second, 7 bits).
inline bool EmuSeedVoxEnabled(int port)
{
    return port % 2 == 0;
}
inline uint8_t EmuSeedVoxThreshold(int port)
{
    return uint8_t(100 + (port * 7) % 150);
}
inline uint8_t EmuSeedVoxHoldTime(int port)
{
    return uint8_t(1 + (port * 3) % 120);
}
// DIM tables: members, level (a gain table index) and an 8-character name.
inline bool EmuSeedDimMember(int table, int port)
{
    return (table * 2 + port) % 5 == 0;
}
inline uint16_t EmuSeedDimLevel(int table)
{
    return uint16_t(table % 10);
}
inline std::string EmuSeedDimName(int table)
{
    char text[16];
    std::snprintf(text, sizeof text, "DT%06d", table % 1000000);
    return text;
}
// IFB special lists: a bit per IFB.
inline bool EmuSeedIfbListMember(int list, int ifb)
{
    return (list + ifb * 2) % 3 == 0;
}
// Special list functions: a port assignment in each slot.
inline KeyAssn EmuSeedSlFunction(int list, int slot, int ports)
{
    return KeyAssn{0, uint16_t(1 + (list * 5 + slot * 3) % (ports > 0 ? ports : 1)), 0};
}

// Crosspoint from input to output: 0 neither, 1 forced, 2 inhibited.
inline int EmuSeedXpt(int output, int input)
{
    const int v = (output * 3 + input * 5) % 7;
    return v == 1 ? 1 : v == 2 ? 2 : 0;
}

// Assignment group members: one to four port assignments.
inline std::vector<KeyAssn> EmuSeedGroupMembers(int group, int ports)
{
    std::vector<KeyAssn> out;
    for (int k = 0; k <= group % 4; ++k)
        out.push_back(KeyAssn{0, uint16_t(1 + (group * 7 + k * 11) % (ports > 0 ? ports : 1)), 0});
    return out;
}

// A member list as the intercom sends it: a count, then three packed bytes
// a member; and back from `at` (a short or overlong list gives what fits).
inline std::vector<uint8_t> EmuPackGroupMembers(const std::vector<KeyAssn>& members)
{
    std::vector<uint8_t> out = EmuSeedU16({uint16_t(members.size())});
    for (const KeyAssn& key : members) {
        const auto w = key.PackWire();
        out.insert(out.end(), w.begin(), w.end());
    }
    return out;
}
inline std::vector<KeyAssn> EmuUnpackGroupMembers(const std::vector<uint8_t>& data, size_t at)
{
    std::vector<KeyAssn> out;
    if (data.size() < at + 2)
        return out;
    const size_t count = size_t(data[at] << 8 | data[at + 1]);
    for (size_t i = 0; i < count && at + 2 + 3 * (i + 1) <= data.size(); ++i) {
        const size_t p = at + 2 + 3 * i;
        out.push_back(KeyAssn::UnpackWire(std::array<uint8_t, 3>{data[p], data[p + 1], data[p + 2]}));
    }
    return out;
}
// A member write (225): group - 1, the whole-list flag, the removals and
// the additions, each a count and three packed bytes a member. The whole
// list replaces the members; otherwise removals go and new additions are
// appended. False for a write too short for what it names.
inline bool EmuApplyGroupMembersWrite(const std::vector<uint8_t>& data, std::vector<KeyAssn>& members)
{
    if (data.size() < 5)
        return false;
    const bool whole = data[2] != 0;
    const std::vector<KeyAssn> removals = EmuUnpackGroupMembers(data, 3);
    const size_t addsAt = 3 + 2 + 3 * removals.size();
    if (data.size() < addsAt + 2)
        return false;
    const std::vector<KeyAssn> additions = EmuUnpackGroupMembers(data, addsAt);
    if (whole)
        members.clear();
    for (const KeyAssn& key : removals)
        std::erase(members, key);
    for (const KeyAssn& key : additions)
        if (std::find(members.begin(), members.end(), key) == members.end())
            members.push_back(key);
    return true;
}

// DMT-102 panels: the key wire value of a key of a mode (the port mode, 2,
// sends port numbers as they are, 0 none; the others one lower), the active
// setup page of a mode and the modes switched off.
inline uint16_t EmuSeedDmtKeyWire(int panel, int mode, int key, int ports)
{
    const int n = (panel * 5 + mode * 7 + key) % (ports > 0 ? ports : 1);
    return uint16_t(mode == 2 ? n + 1 : n);
}
inline uint8_t EmuSeedDmtSetupPage(int panel, int mode)
{
    return uint8_t((panel + mode + 1) % 4);
}
inline uint8_t EmuSeedDmtModesOff(int panel)
{
    return uint8_t(panel % 8);
}

// RWS-32 (family 0) and MFL-32 (family 1) panels, per set (firstSet 1 or
// 0): key assignments, restrict bits, page locks and the page map (a page
// of 8 or more: none).
inline KeyAssn EmuSeedPanelKey(int family, int panel, int firstSet, int page, int key, int ports)
{
    return KeyAssn{0, uint16_t(1 + (family * 11 + panel * 5 + firstSet * 3 + page * 7 + key) % (ports > 0 ? ports : 1)), 0};
}
inline bool EmuSeedPanelRestrict(int family, int panel, int firstSet, int page, int key)
{
    return (family + panel + firstSet + page + key) % 4 == 0;
}
inline bool EmuSeedPanelPageLock(int family, int panel, int firstSet, int page)
{
    return (family + panel + firstSet + page) % 3 == 0;
}
inline uint8_t EmuSeedPanelPageMap(int family, int panel, int firstSet, int entry)
{
    if (entry > 0 && (panel + entry + family) % 3 == 0)
        return 0xFF;
    return uint8_t((panel + entry + firstSet + family) % 8);
}

// Scroll flag reads (code 23): kind << 12 | first - 1, count; a byte an
// item, the seeded flags except those held by (kind, item).
inline void EmuSeedScrollFlagReads(IntercomEmulator& emu, std::map<std::pair<int, int>, uint8_t> held = {})
{
    using emu_seed_detail::U16;
    emu.SetHandler(23, [held = std::move(held)](EmuSetupStore&, const EmuFrame& request) {
        EmuAnswer answer;
        const auto& d = request.data;
        if (d.size() < 4)
            return answer;
        const int kind = int(d[0] >> 4);
        const uint32_t first = (U16(d, 0) & 0x0FFF) + 1, count = U16(d, 2);
        for (uint32_t item = first; item < first + count; ++item) {
            const auto it = held.find({kind, int(item)});
            answer.data.push_back(it != held.end() ? it->second : EmuSeedScrollFlags(kind, int(item)));
        }
        return answer;
    });
}

inline void EmuSeedMoreKinds(IntercomEmulator& emu)
{
    using namespace emu_seed_detail;
    const int ports = emu.Hello().numPorts;
    // Trims: first port - 1, count; two bytes a port.
    emu.SetHandler(71, Records(EmuSeedTrims, ports));
    EmuSeedScrollFlagReads(emu);
    // ISO self: first - 1, count in the item width; a bit an ISO.
    emu.SetHandler(59, [](EmuSetupStore&, const EmuFrame& request) {
        EmuAnswer answer;
        const Range r = ItemRange(request.data);
        if (!r.ok)
            return answer;
        answer.data.assign((r.count + 7) / 8, 0);
        for (uint32_t i = 0; i < r.count; ++i)
            if (EmuSeedIsoSelf(int(r.first + i + 1)))
                answer.data[i / 8] |= uint8_t(1u << (i % 8));
        return answer;
    });
    // VOX: first port - 1, count; enable bits, or a byte a port.
    const auto vox = [](int field) {
        return [field](EmuSetupStore&, const EmuFrame& request) {
            EmuAnswer answer;
            const Range r = ItemRange(request.data);
            if (!r.ok)
                return answer;
            if (field == 0)
                answer.data.assign((r.count + 7) / 8, 0);
            for (uint32_t i = 0; i < r.count; ++i) {
                const int port = int(r.first + i + 1);
                if (field == 0 && EmuSeedVoxEnabled(port))
                    answer.data[i / 8] |= uint8_t(1u << (i % 8));
                else if (field != 0)
                    answer.data.push_back(field == 1 ? EmuSeedVoxThreshold(port) : EmuSeedVoxHoldTime(port));
            }
            return answer;
        };
    };
    emu.SetHandler(246, vox(0));
    emu.SetHandler(248, vox(1));
    emu.SetHandler(250, vox(2));
    // DIM tables: members by list range; level and name of table d[0] + 1.
    emu.SetHandler(74, [](EmuSetupStore&, const EmuFrame& request) {
        EmuAnswer answer;
        const Range r = ListRange(request.data);
        if (!r.ok)
            return answer;
        answer.data.assign((r.count + 7) / 8, 0);
        for (uint32_t i = 0; i < r.count; ++i)
            if (EmuSeedDimMember(int(r.list + 1), int(r.first + i + 1)))
                answer.data[i / 8] |= uint8_t(1u << (i % 8));
        return answer;
    });
    emu.SetHandler(76, [](EmuSetupStore&, const EmuFrame& request) {
        EmuAnswer answer;
        if (!request.data.empty())
            answer.data = EmuSeedU16({EmuSeedDimLevel(request.data[0] + 1)});
        return answer;
    });
    emu.SetHandler(89, [](EmuSetupStore&, const EmuFrame& request) {
        EmuAnswer answer;
        if (!request.data.empty()) {
            const std::string name = EmuSeedDimName(request.data[0] + 1);
            answer.data.assign(name.begin(), name.end());
        }
        return answer;
    });
    // IFB special lists: list - 1, first IFB - 1, count; a bit an IFB.
    emu.SetHandler(226, [](EmuSetupStore&, const EmuFrame& request) {
        EmuAnswer answer;
        const Range r = ListRange(request.data);
        if (!r.ok)
            return answer;
        answer.data.assign((r.count + 7) / 8, 0);
        for (uint32_t i = 0; i < r.count; ++i)
            if (EmuSeedIfbListMember(int(r.list + 1), int(r.first + i + 1)))
                answer.data[i / 8] |= uint8_t(1u << (i % 8));
        return answer;
    });
    // Forces and inhibits of one port's crosspoints: that port - 1, first
    // other port - 1, count n; n forced bits, then n inhibited bits. What
    // a crosspoint write left stands over the seeded state.
    const auto xpts = [](bool byOutput) {
        return [byOutput](EmuSetupStore& store, const EmuFrame& request) {
            EmuAnswer answer;
            const auto& d = request.data;
            if (d.size() < 6)
                return answer;
            const int fixed = int(U16(d, 0)) + 1;
            const uint32_t first = U16(d, 2), n = U16(d, 4);
            const size_t half = (n + 7) / 8;
            answer.data.assign(2 * half, 0);
            for (uint32_t i = 0; i < n; ++i) {
                const int other = int(first + i + 1);
                const int output = byOutput ? fixed : other, input = byOutput ? other : fixed;
                const int state = store.Crosspoints().Of(output, input).value_or(EmuCrosspoints::State(EmuSeedXpt(output, input)));
                if (state != 0)
                    answer.data[(state == 2 ? half : 0) + i / 8] |= uint8_t(1u << (i % 8));
            }
            return answer;
        };
    };
    emu.SetHandler(29, xpts(true));
    emu.SetHandler(31, xpts(false));
    // Assignment group members: group - 1; a count, then three packed bytes
    // a member. The list a member write (225) left is answered from then on.
    emu.SetHandler(224, [ports](EmuSetupStore& store, const EmuFrame& request) {
        EmuAnswer answer;
        if (request.data.size() < 2)
            return answer;
        if (auto held = store.StoredReply(224, request.data)) {
            answer.data = std::move(*held);
            return answer;
        }
        answer.data = EmuPackGroupMembers(EmuSeedGroupMembers(int(U16(request.data, 0)) + 1, ports));
        return answer;
    });
    emu.SetApplier(225, [ports](EmuSetupStore& store, const EmuWrite& write) {
        const std::vector<uint8_t> group(write.data.begin(), write.data.begin() + std::min<size_t>(2, write.data.size()));
        std::vector<KeyAssn> members;
        if (auto held = store.StoredReply(224, group))
            members = EmuUnpackGroupMembers(*held, 0);
        else if (group.size() == 2)
            members = EmuSeedGroupMembers(int(U16(group, 0)) + 1, ports);
        if (EmuApplyGroupMembersWrite(write.data, members))
            store.SetReply(224, group, EmuPackGroupMembers(members));
    });
    // DMT-102 keys: panel - 1, mode, first key, count (a byte each); two
    // bytes a key.
    emu.SetHandler(42, [ports](EmuSetupStore&, const EmuFrame& request) {
        EmuAnswer answer;
        const auto& d = request.data;
        if (d.size() != 4)
            return answer;
        for (int key = d[2]; key < d[2] + d[3]; ++key) {
            const auto w = EmuSeedU16({EmuSeedDmtKeyWire(d[0] + 1, d[1], key, ports)});
            answer.data.insert(answer.data.end(), w.begin(), w.end());
        }
        return answer;
    });
    // DMT-102 setup pages: first panel - 1, count, mode; a byte a panel.
    emu.SetHandler(44, [](EmuSetupStore&, const EmuFrame& request) {
        EmuAnswer answer;
        const auto& d = request.data;
        if (d.size() != 3)
            return answer;
        for (int panel = d[0] + 1; panel <= d[0] + d[1]; ++panel)
            answer.data.push_back(EmuSeedDmtSetupPage(panel, d[2]));
        return answer;
    });
    // DMT-102 modes switched off: first panel - 1, count; a byte a panel.
    emu.SetHandler(186, [](EmuSetupStore&, const EmuFrame& request) {
        EmuAnswer answer;
        const Range r = ItemRange(request.data);
        for (uint32_t i = 0; r.ok && i < r.count; ++i)
            answer.data.push_back(EmuSeedDmtModesOff(int(r.first + i + 1)));
        return answer;
    });
    // RWS-32 and MFL-32 panels.
    const int panelCodes[2][4] = {{231, 233, 235, 237}, {264, 266, 268, 270}};
    for (int family = 0; family < 2; ++family) {
        // Keys: panel - 1, set, first page, pages, keys; three packed bytes a key.
        emu.SetHandler(panelCodes[family][0], [family, ports](EmuSetupStore&, const EmuFrame& request) {
            EmuAnswer answer;
            const auto& d = request.data;
            if (d.size() != 6)
                return answer;
            const int panel = int(U16(d, 0)) + 1, firstSet = d[2] != 0 ? 1 : 0;
            for (int page = d[3]; page < d[3] + d[4]; ++page)
                for (int key = 0; key < d[5]; ++key) {
                    const auto w = EmuSeedPanelKey(family, panel, firstSet, page, key, ports).PackWire();
                    answer.data.insert(answer.data.end(), w.begin(), w.end());
                }
            return answer;
        });
        // Restricts: first panel - 1, count, set, pages, keys; a bit a key,
        // each page in whole bytes.
        emu.SetHandler(panelCodes[family][1], [family](EmuSetupStore&, const EmuFrame& request) {
            EmuAnswer answer;
            const auto& d = request.data;
            if (d.size() != 7)
                return answer;
            const int first = int(U16(d, 0)) + 1, count = int(U16(d, 2)), firstSet = d[4] != 0 ? 1 : 0;
            const int pages = d[5], keys = d[6];
            for (int panel = first; panel < first + count; ++panel)
                for (int page = 0; page < pages; ++page) {
                    std::vector<uint8_t> bits(size_t(keys + 7) / 8, 0);
                    for (int key = 0; key < keys; ++key)
                        if (EmuSeedPanelRestrict(family, panel, firstSet, page, key))
                            bits[size_t(key / 8)] |= uint8_t(1u << (key % 8));
                    answer.data.insert(answer.data.end(), bits.begin(), bits.end());
                }
            return answer;
        });
        // Page locks: first panel - 1, count, set, pages; a bit a page.
        emu.SetHandler(panelCodes[family][2], [family](EmuSetupStore&, const EmuFrame& request) {
            EmuAnswer answer;
            const auto& d = request.data;
            if (d.size() != 6)
                return answer;
            const int first = int(U16(d, 0)) + 1, count = int(U16(d, 2)), firstSet = d[4] != 0 ? 1 : 0;
            const int pages = d[5];
            for (int panel = first; panel < first + count; ++panel) {
                std::vector<uint8_t> bits(size_t(pages + 7) / 8, 0);
                for (int page = 0; page < pages; ++page)
                    if (EmuSeedPanelPageLock(family, panel, firstSet, page))
                        bits[size_t(page / 8)] |= uint8_t(1u << (page % 8));
                answer.data.insert(answer.data.end(), bits.begin(), bits.end());
            }
            return answer;
        });
        // Page map: first panel - 1, count, set, entries; a byte an entry.
        emu.SetHandler(panelCodes[family][3], [family](EmuSetupStore&, const EmuFrame& request) {
            EmuAnswer answer;
            const auto& d = request.data;
            if (d.size() != 6)
                return answer;
            const int first = int(U16(d, 0)) + 1, count = int(U16(d, 2)), firstSet = d[4] != 0 ? 1 : 0;
            for (int panel = first; panel < first + count; ++panel)
                for (int entry = 0; entry < d[5]; ++entry)
                    answer.data.push_back(EmuSeedPanelPageMap(family, panel, firstSet, entry));
            return answer;
        });
    }
    // Special list functions: list - 1, first slot, count (a byte each);
    // three packed bytes a slot.
    emu.SetHandler(57, [ports](EmuSetupStore&, const EmuFrame& request) {
        EmuAnswer answer;
        const auto& d = request.data;
        if (d.size() != 3)
            return answer;
        for (int slot = d[1]; slot < d[1] + d[2]; ++slot) {
            const auto w = EmuSeedSlFunction(d[0] + 1, slot, ports).PackWire();
            answer.data.insert(answer.data.end(), w.begin(), w.end());
        }
        return answer;
    });
}
