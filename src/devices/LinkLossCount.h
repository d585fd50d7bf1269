#pragma once
// The process-wide count of link losses: the connection status dialog adds
// one for each loss it shows, the communication statistics window shows it
// as "Disconnects" and may reset it.

#include <cstdint>

uint32_t LinkLossCount();
void AddLinkLoss();
void ResetLinkLossCount();
