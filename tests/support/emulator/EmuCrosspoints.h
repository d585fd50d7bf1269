#pragma once
// The crosspoint forces and inhibits the emulated intercom holds, as the
// writes leave them: 30 names one output and carries its changed inputs,
// 32 names one input and carries every output. A crosspoint no write named
// has no state here (a test's seeded reads answer for it).

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

struct EmuWrite;

class EmuCrosspoints {
public:
    enum State : int { kFree = 0, kForced = 1, kInhibited = 2 };

    // Takes a write of 30 or 32 into effect. A write whose length differs
    // from what its port count and changed bits make changes nothing;
    // other codes are ignored.
    void Apply(const EmuWrite& write);

    // The state the writes left on the crosspoint from input to output.
    std::optional<State> Of(int output, int input) const;
    // Every crosspoint a write named, by (output, input).
    const std::map<std::pair<int, int>, State>& Held() const { return m_states; }
    // The forced and inhibited ones only.
    std::map<std::pair<int, int>, State> ForcedOrInhibited() const;
    void Clear() { m_states.clear(); }

private:
    std::map<std::pair<int, int>, State> m_states;
};
