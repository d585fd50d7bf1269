#pragma once
// Hands the remote intercom status view's "Clear" to the clear dialog with
// the frame's host of the clear transfer.

#include <functional>

class ModifyAssnsHost;

// host answers the frame's host (null: none, and "Clear" opens nothing).
void InstallRemoteIcomClear(std::function<ModifyAssnsHost*()> host);
