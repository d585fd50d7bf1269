#include "emulator/EmuSetupStore.h"

#include <algorithm>
#include <array>

namespace {

// Codes that set data: the write half of every data pair, the live trim and
// VOX writes, the firmware download and the key assignment clear and replace
// sessions, and the setting commands (clock, logging mode, auxiliary ports,
// key state, first start, network settings, authentication table, password,
// SNMP settings, logging configuration).
constexpr std::array kWriteCodes = {
    6,   8,   10,  12,  14,  16,  18,  20,  22,  24,  26,  28,  30,  32,  43,  45,  49,  51,  53,
    55,  58,  60,  66,  68,  69,  72,  73,  75,  77,  79,  80,  82,  90,  95,  104, 110, 112, 115,
    121, 124, 128, 130, 134, 138, 140, 142, 144, 146, 148, 150, 152, 154, 156, 164, 173, 175, 180,
    183, 185, 187, 189, 191, 193, 200, 204, 208, 211, 213, 221, 225, 227, 232, 234, 236, 238, 239,
    241, 243, 245, 247, 249, 251, 254, 256, 259, 260, 263, 265, 267, 269, 271, 274, 277, 279,
};

// Reads whose NAK the program takes as the answer ("no such machine", "no
// such device memory", "no bus expander link").
constexpr std::array kNakAnswerReads = {38, 39, 196, 272};

} // namespace

bool EmuIsWriteCode(int code)
{
    return std::find(kWriteCodes.begin(), kWriteCodes.end(), code) != kWriteCodes.end();
}

bool EmuNakAnswersRead(int code)
{
    return std::find(kNakAnswerReads.begin(), kNakAnswerReads.end(), code) != kNakAnswerReads.end();
}

std::vector<uint8_t> EmuDefaultReply(int code)
{
    switch (code) {
    case 67: // logging mode: off
        return {0};
    case 70: // no log line waiting
        return std::vector<uint8_t>(73, 0);
    case 91: // frame status
        return {0};
    case 92:
    case 229: // resize test: may be resized, no figures
        return std::vector<uint8_t>(17, 0);
    case 93: // 103 capability bits, all clear
        return std::vector<uint8_t>(13, 0);
    case 98: // priority ranges (first, count): IFB 1..3, trunk IFB 1..3, trunk 0..10
        return {1, 3, 1, 3, 0, 11};
    case 132: // server state: no file asked for
        return {0, 0};
    case 201: // modify result: two 32-bit values
        return std::vector<uint8_t>(8, 0);
    case 220: // network settings of the two controllers: none valid
        return std::vector<uint8_t>(43, 0);
    case 258: // authentication table: flags word, no users
        return {0, 0, 0};
    case 261: // connected users: none
        return {0};
    case 262: // SNMP settings block
        return std::vector<uint8_t>(1006, 0);
    case 273: // logging configuration: destination, IPv4 address
        return std::vector<uint8_t>(5, 0);
    default:
        return {};
    }
}

void EmuSetupStore::SetReply(int code, std::vector<uint8_t> request, std::vector<uint8_t> payload)
{
    m_exact[{code, std::move(request)}] = std::move(payload);
}

void EmuSetupStore::SetReply(int code, std::vector<uint8_t> payload)
{
    m_any[code] = std::move(payload);
}

void EmuSetupStore::ClearReplies()
{
    m_exact.clear();
    m_any.clear();
}

std::optional<std::vector<uint8_t>> EmuSetupStore::StoredReply(int code, std::span<const uint8_t> request) const
{
    const auto exact = m_exact.find({code, std::vector<uint8_t>(request.begin(), request.end())});
    if (exact != m_exact.end())
        return exact->second;
    const auto any = m_any.find(code);
    if (any != m_any.end())
        return any->second;
    return std::nullopt;
}

EmuAnswer EmuSetupStore::AnswerRead(const EmuFrame& request) const
{
    EmuAnswer answer;
    if (auto stored = StoredReply(request.code, request.data)) {
        answer.data = std::move(*stored);
    } else if (EmuKeypanelTexts::AnswersRead(request.code)) {
        answer.data = m_keypanelTexts.Read(request);
    } else if (request.code == EmuAlphaCounters::kCounterRead) {
        answer.data = m_alphaCounters.Read(request.data);
    } else if (EmuNakAnswersRead(request.code)) {
        answer.nak = true;
    } else {
        answer.data = EmuDefaultReply(request.code);
    }
    return answer;
}

void EmuSetupStore::SetHandler(int code, EmuHandler handler)
{
    if (handler)
        m_handlers[code] = std::move(handler);
    else
        m_handlers.erase(code);
}

const EmuHandler* EmuSetupStore::Handler(int code) const
{
    const auto it = m_handlers.find(code);
    return it == m_handlers.end() ? nullptr : &it->second;
}

void EmuSetupStore::SetApplier(int code, EmuApplier applier)
{
    if (applier)
        m_appliers[code] = std::move(applier);
    else
        m_appliers.erase(code);
}

void EmuSetupStore::Apply(const EmuWrite& write)
{
    m_applied.push_back(write);
    m_keypanelTexts.Apply(write);
    m_crosspoints.Apply(write);
    if (write.code == 239)
        ApplyReplaceAll(write);
    if (write.code == kEmuSetAuxPorts)
        ApplyAuxPorts(write);
    const auto it = m_appliers.find(write.code);
    if (it != m_appliers.end())
        it->second(*this, write);
}

void EmuSetupStore::ApplyAuxPorts(const EmuWrite& write)
{
    // First port, count, a byte the intercom does not keep, then a speed
    // code and a protocol code per port.
    const auto& d = write.data;
    if (d.size() < 3)
        return;
    const size_t first = d[0], count = d[1];
    if (d.size() != 3 + 2 * count)
        return;
    std::vector<uint8_t> ports = m_any.count(kEmuQueryAuxPorts) ? m_any[kEmuQueryAuxPorts] : std::vector<uint8_t>();
    ports.resize(2 * kEmuAuxPorts, 0);
    for (size_t k = 0; k < count && first + k < kEmuAuxPorts; ++k) {
        ports[2 * (first + k)] = d[3 + 2 * k];
        ports[2 * (first + k) + 1] = d[4 + 2 * k];
    }
    m_any[kEmuQueryAuxPorts] = std::move(ports);
}
