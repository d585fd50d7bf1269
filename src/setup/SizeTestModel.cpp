/*
 * Drives the texts of a resize test from the query to its result or timeout. Open either shows an
 * answer that is already there or starts the wait; Tick then carries the wait on until an answer
 * or the end of the countdown stops it. Both pass the answer to Show, which formats the figures
 * and the status together.
 */
#include "setup/SizeTestModel.h"

#include <cstdint>

#include "platform/TextFormat.h"

namespace {
const char* const kQuerying = "Test Status: Querying Intercom...";
}

std::string CSizeTestModel::UsageText(uint32_t required, uint32_t available)
{
    // Widened before multiplying, because required x 100 can exceed 32 bits. The division drops
    // the fraction: 2 of 3 gives 66.
    const int64_t usage = available == 0 ? -1 : int64_t(required) * 100 / int64_t(available);
    return FormatText("%1%%", {std::to_string(usage)});
}

std::string CSizeTestModel::StatusText(uint8_t flags)
{
    if (flags == 0)
        return "SUCCESS: The intercom may be resized.";
    // With several bits set only the first match is reported: RAM, then flash, then parameters.
    if (flags & SizeTestResult::kNotEnoughRAM)
        return "FAILED: Not enough RAM.";
    if (flags & SizeTestResult::kNotEnoughFlash)
        return "FAILED: Not enough FLASH.";
    if (flags & SizeTestResult::kInvalidParameters)
        return "FAILED: One or more invalid parameters.";
    return "FAILED: Unknown error.";
}

void CSizeTestModel::Show(const std::optional<SizeTestResult>& answer)
{
    if (!answer)
        return;
    const SizeTestResult& r = *answer;
    m_texts.ramRequired = std::to_string(r.ramRequired);
    m_texts.ramAvailable = std::to_string(r.ramAvailable);
    m_texts.ramUsage = UsageText(r.ramRequired, r.ramAvailable);
    m_texts.flashRequired = std::to_string(r.flashRequired);
    m_texts.flashAvailable = std::to_string(r.flashAvailable);
    m_texts.flashUsage = UsageText(r.flashRequired, r.flashAvailable);
    m_texts.status = StatusText(r.resultFlags);
}

bool CSizeTestModel::Open(const std::optional<SizeTestResult>& answer)
{
    if (answer) {
        Show(answer);
        m_running = false;
        return false;
    }
    m_texts.status = kQuerying;
    m_running = true;
    return true;
}

bool CSizeTestModel::Tick(bool answered, const std::optional<SizeTestResult>& answer)
{
    if (!m_running)
        return false;
    // Tested before the countdown, so an answer seen on the tick that would time out still wins.
    if (answered) {
        m_running = false;
        Show(answer);
        return false;
    }
    if (--m_countdown <= 0) {
        m_running = false;
        m_texts.status = "Test Status: Failed - no response";
        return false;
    }
    if (--m_blink <= 0) {
        m_blink = kBlinkTicks;
        m_texts.status = m_phase == 0 ? "Test Status:" : kQuerying;
        m_phase ^= 1;
    }
    return true;
}
