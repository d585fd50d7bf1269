#pragma once
// The default record shared by the MFL-32 and RWS-32 panels, which have one
// layout: two sets of eight setup pages of 16 keys.

#include <cstdint>
#include <vector>

// Eight pages per set, four physical panels of which the first shows page 0,
// every key empty and unrestricted, no page locked.
std::vector<uint8_t> DefaultAssignmentPanelRecord();
