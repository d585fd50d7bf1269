// The shared test fixtures are header-only; this unit gives the library a body.
#include "FakeRights.h"
#include "RecordingMessageTarget.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
