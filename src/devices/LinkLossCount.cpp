/*
 * Keeps one atomic counter, so threads can add, read and reset without a lock.
 */
#include "devices/LinkLossCount.h"

#include <atomic>

namespace {
std::atomic<uint32_t> g_linkLosses{0};
} // namespace

uint32_t LinkLossCount() { return g_linkLosses.load(); }
void AddLinkLoss() { g_linkLosses.fetch_add(1); }
void ResetLinkLossCount() { g_linkLosses.store(0); }
