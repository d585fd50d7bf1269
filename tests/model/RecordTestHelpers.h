#pragma once
// What the model tests build and compare: assignments of a port or an IFB,
// besides the shared record bytes.

#include <cstdint>

#include "RecordBytes.h"
#include "icom/KeyAssn.h"

constexpr KeyAssn Port(uint16_t n) { return KeyAssn{0, n, 0}; }
constexpr KeyAssn Ifb(uint16_t n) { return KeyAssn{2, n, 0}; }
