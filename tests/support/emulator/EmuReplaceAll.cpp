// The key assignment replace session as the emulated intercom takes it: every
// key of a named port that holds the assignment to find gets the replacement.
// The intercom's keypanels are the key assignment replies it holds (code 27,
// one 3-byte packed assignment per key); a reply stored for one port (its
// request starts with port - 1) changes when that port is named, the reply
// for every port when the write names every port of its range.

#include <algorithm>

#include "emulator/EmuSetupStore.h"

namespace {

constexpr int kCodeKeypanelKeys = 27;
constexpr size_t kPackedAssnSize = 3;
constexpr size_t kHeaderSize = 4 + 2 * kPackedAssnSize;

void ReplaceKeys(std::vector<uint8_t>& keys, std::span<const uint8_t> find, std::span<const uint8_t> put)
{
    for (size_t at = 0; at + kPackedAssnSize <= keys.size(); at += kPackedAssnSize)
        if (std::equal(find.begin(), find.end(), keys.begin() + std::ptrdiff_t(at)))
            std::copy(put.begin(), put.end(), keys.begin() + std::ptrdiff_t(at));
}

} // namespace

void EmuSetupStore::ApplyReplaceAll(const EmuWrite& write)
{
    const std::span<const uint8_t> data(write.data);
    if (data.size() < kHeaderSize)
        return;
    const size_t firstPort = size_t(data[0] << 8 | data[1]) + 1;
    const size_t count = size_t(data[2] << 8 | data[3]);
    const auto bitmap = data.subspan(kHeaderSize);
    if (bitmap.size() < (count + 7) / 8)
        return;
    const auto find = data.subspan(4, kPackedAssnSize);
    const auto put = data.subspan(4 + kPackedAssnSize, kPackedAssnSize);
    const auto named = [&](size_t port) {
        const size_t k = port - firstPort;
        return port >= firstPort && k < count && (bitmap[k / 8] & (1u << (k % 8)));
    };
    for (auto& [key, keys] : m_exact) {
        const auto& [code, request] = key;
        if (code == kCodeKeypanelKeys && request.size() >= 2 && named(size_t(request[0] << 8 | request[1]) + 1))
            ReplaceKeys(keys, find, put);
    }
    bool every = count > 0;
    for (size_t port = firstPort; every && port < firstPort + count; ++port)
        every = named(port);
    const auto any = m_any.find(kCodeKeypanelKeys);
    if (every && any != m_any.end())
        ReplaceKeys(any->second, find, put);
}
