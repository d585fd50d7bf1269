#pragma once
// The emulated intercom's setup: the payloads it answers reads with and the
// writes it has taken. A read of code N is answered with the payload stored
// for (N, the request's data bytes), else the one stored for N and any request,
// else the code's default (a zero or default-valued payload of the size the
// protocol gives, or nothing). A write is every code that sets data (N + 1 of
// a data pair, and the setting commands); taking one records it in order and
// runs its applier, where a test or a later feature installed one.
//
// Feature payloads are added in one of three ways: a default in
// EmuDefaultReply (EmuSetupStore.cpp); a handler installed with SetHandler,
// which answers a read in place of the generic rules, or gives a write its
// acknowledgement (a NAK from it refuses the write, which is then not taken);
// and an applier installed with SetApplier, which turns a write that takes
// effect into stored replies, so that later reads see it. Built in: the
// keypanel passwords and screen saver lines (EmuKeypanelTexts), the key
// assignment replace (239) on the key assignment replies held, the
// crosspoint forces and inhibits writes 30 and 32 leave (EmuCrosspoints),
// the alpha change counters that answer 209 (EmuAlphaCounters), and the
// auxiliary ports: what 134 sets, 133 reads (both ports, a speed code and a
// protocol code each; a test seeds them with SetReply(133, ...)).
//
// Not thread-safe by itself: the emulator guards it with its own lock, and
// handlers and appliers run under that lock on the emulator's thread.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "emulator/EmuAlphaCounters.h"
#include "emulator/EmuCrosspoints.h"
#include "emulator/EmuFrame.h"
#include "emulator/EmuKeypanelTexts.h"

// The auxiliary serial ports: the read, the write and how many there are.
inline constexpr int kEmuQueryAuxPorts = 133;
inline constexpr int kEmuSetAuxPorts = 134;
inline constexpr size_t kEmuAuxPorts = 2;

struct EmuWrite {
    uint16_t code = 0;
    std::vector<uint8_t> data;
    friend bool operator==(const EmuWrite&, const EmuWrite&) = default;
};

// What the emulator sends back for one request.
struct EmuAnswer {
    std::vector<uint8_t> data;
    bool nak = false;
    bool reply = true; // false: the request is taken without an answer
};

class EmuSetupStore;
using EmuHandler = std::function<EmuAnswer(EmuSetupStore& store, const EmuFrame& request)>;
using EmuApplier = std::function<void(EmuSetupStore& store, const EmuWrite& write)>;

// True for the codes that set data in the intercom (taken as writes).
bool EmuIsWriteCode(int code);
// True for the read codes whose refusal (NAK) is itself an answer: the
// emulator answers such a read with NAK when it holds nothing for it.
bool EmuNakAnswersRead(int code);
// The payload of a read the store holds nothing for.
std::vector<uint8_t> EmuDefaultReply(int code);

class EmuSetupStore {
public:
    // Answer for reads of code whose request data equals request.
    void SetReply(int code, std::vector<uint8_t> request, std::vector<uint8_t> payload);
    // Answer for reads of code whatever their request data.
    void SetReply(int code, std::vector<uint8_t> payload);
    void ClearReplies();
    std::optional<std::vector<uint8_t>> StoredReply(int code, std::span<const uint8_t> request) const;
    // The generic answer to a read: stored, else the default.
    EmuAnswer AnswerRead(const EmuFrame& request) const;

    void SetHandler(int code, EmuHandler handler);
    const EmuHandler* Handler(int code) const;
    void SetApplier(int code, EmuApplier applier);

    // Takes a write into effect: records it and runs its applier.
    void Apply(const EmuWrite& write);
    const std::vector<EmuWrite>& Applied() const { return m_applied; }
    void ClearApplied() { m_applied.clear(); }
    // The keypanel passwords and screen saver lines the intercom holds.
    EmuKeypanelTexts& KeypanelTexts() { return m_keypanelTexts; }
    // The forces and inhibits the crosspoint writes left.
    EmuCrosspoints& Crosspoints() { return m_crosspoints; }
    // The alpha change counters.
    EmuAlphaCounters& AlphaCounters() { return m_alphaCounters; }

private:
    // The key assignment replace (239) on the key assignment replies held (EmuReplaceAll.cpp).
    void ApplyReplaceAll(const EmuWrite& write);
    // The auxiliary ports set (134) become what their read (133) answers.
    void ApplyAuxPorts(const EmuWrite& write);

    std::map<std::pair<int, std::vector<uint8_t>>, std::vector<uint8_t>> m_exact;
    std::map<int, std::vector<uint8_t>> m_any;
    std::map<int, EmuHandler> m_handlers;
    std::map<int, EmuApplier> m_appliers;
    std::vector<EmuWrite> m_applied;
    EmuKeypanelTexts m_keypanelTexts;
    EmuCrosspoints m_crosspoints;
    EmuAlphaCounters m_alphaCounters;
};

// A read of a run of items (the request's first item - 1 and count, 16 bits
// each) answered with one 16-bit value per item; `valueOf` takes the item's
// 1-based number.
inline EmuHandler EmuWordPerItem(std::function<uint16_t(int item)> valueOf)
{
    return [valueOf = std::move(valueOf)](EmuSetupStore&, const EmuFrame& request) {
        EmuAnswer answer;
        const auto& d = request.data;
        if (d.size() < 4)
            return answer;
        const int first = d[0] << 8 | d[1], count = d[2] << 8 | d[3];
        for (int i = 0; i < count; ++i) {
            const uint16_t value = valueOf(first + i + 1);
            answer.data.push_back(uint8_t(value >> 8));
            answer.data.push_back(uint8_t(value));
        }
        return answer;
    };
}
