#pragma once
// Hands the remote intercom status view's "Clear" to the clear dialog with
// the host of the clear transfer of the frame the view sits in.

// Installed by every frame; the view's window names the frame to use.
void InstallRemoteIcomClear();
