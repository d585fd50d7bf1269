#pragma once
// Runs the whole program: start-up, the main frame's event loop, shut-down.
// Returns the process exit code.
int RunMeroedit(int argc, char* argv[]);
