#pragma once
// The program-wide state the link keeps from one connection to the next
// (the intercom's description, the hello sequence, the reply flags), put as
// a freshly started program holds it. A test that connects starts from it
// and leaves it so: an extended hello one test saw would otherwise change
// the connect byte of the next.

#include "comm/ReplyDispatcher.h"
#include "icom/Intercom.h"

inline void ResetLinkGlobals()
{
    CIntercom::Current() = CIntercom();
    ResetHelloSequence();
    ReplyProgramFlags& flags = ProgramReplyFlags();
    flags.extendedHello = false;
    flags.helloReceived = false;
    flags.loggedIn = false;
    flags.fullRefreshDue = false;
    flags.allPortsRefreshDue = false;
}

// Fresh link state for the scope, and again when it ends.
struct FreshLinkGlobals {
    FreshLinkGlobals() { ResetLinkGlobals(); }
    ~FreshLinkGlobals() { ResetLinkGlobals(); }
    FreshLinkGlobals(const FreshLinkGlobals&) = delete;
    FreshLinkGlobals& operator=(const FreshLinkGlobals&) = delete;
};
