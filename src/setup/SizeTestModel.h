#pragma once
// What the resize test dialog shows while it waits for the intercom's answer
// and once the answer is there: a 100 ms tick counts 80 ticks down (8
// seconds) and blinks the waiting text every 10 ticks.

#include <optional>
#include <string>

#include "icom/SysConfig.h"

struct SizeTestTexts {
    std::string ramRequired, ramAvailable, ramUsage;
    std::string flashRequired, flashAvailable, flashUsage;
    std::string status = "Querying Intercom...";
};

class CSizeTestModel {
public:
    static constexpr int kTimerId = 2;
    static constexpr int kTickMs = 100;
    static constexpr int kCountdownTicks = 80;
    static constexpr int kBlinkTicks = 10;

    // answered: the size-test slot is already marked answered.
    // Returns true when the timer must run.
    bool Open(const std::optional<SizeTestResult>& answer);
    // One tick; answer is the stored result when the slot is marked answered.
    // Returns true while the timer keeps running.
    bool Tick(bool answered, const std::optional<SizeTestResult>& answer);

    const SizeTestTexts& Texts() const { return m_texts; }
    bool Running() const { return m_running; }

    // "%d%%" of required x 100 / available in 64-bit arithmetic, -1 for none available.
    static std::string UsageText(uint32_t required, uint32_t available);
    static std::string StatusText(uint8_t flags);

private:
    void Show(const std::optional<SizeTestResult>& answer);

    SizeTestTexts m_texts;
    int m_countdown = kCountdownTicks;
    int m_blink = kBlinkTicks;
    int m_phase = 0;
    bool m_running = false;
};
