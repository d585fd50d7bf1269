#pragma once
// Key assignments the keypanel and panel view tests put on keys and look for.

#include <cstdint>

#include "icom/ItemKind.h"
#include "icom/KeyAssn.h"

inline KeyAssn Assn(int kind, int number) { return KeyAssn{uint16_t(kind), uint16_t(number), 0}; }
inline KeyAssn Port(int number) { return Assn(ItemKind::Port, number); }
inline KeyAssn Ifb(int number) { return Assn(ItemKind::IFB, number); }
