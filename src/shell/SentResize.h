#pragma once
// What the program remembers of a reconfiguration it sent the intercom.
// Once the request has gone out the link keeps no trace of it, yet what the
// operator is told when the intercom next reports a description other than
// the applied one depends on what became of the request: an intercom that
// took it has been resized; one that refused it, refused it until the link
// gave it up, or never answered it has not.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class CIntercom;

class CSentResize {
public:
    // What the frame does about one turn of events.
    struct Verdict {
        // "Configuration Change", as for an intercom resized or exchanged.
        bool announce = false;
        // A warning that the resize did not take place; empty: none.
        std::string text;
        // The profile's default becomes the intercom's own description again.
        bool restoreDefault = false;
    };

    CSentResize();
    ~CSentResize();

    // ONLINE Apply: the reconfiguration went out and applied is the
    // description now in use; madeDefault when it was made the profile's
    // default as well.
    void Sent(const CIntercom& applied, bool madeDefault);
    void Forget();
    bool IsRemembered() const { return m_applied != nullptr; }

    // The intercom refused the reconfiguration with these result flags.
    Verdict Refused(uintptr_t flags);
    // The link gave the request up: refused until given up, or never
    // answered before the link failed.
    Verdict GivenUp();
    // The intercom reports a description other than the one in use, and
    // current, its own, is now in use. resultFlags: its answer to the
    // request; none when it has given none.
    Verdict Differs(const CIntercom& current, std::optional<uint8_t> resultFlags);

private:
    std::unique_ptr<CIntercom> m_applied;
    bool m_madeDefault = false;
    bool m_refused = false;   // its refusal has been told
    bool m_givenUp = false;
    bool m_described = false; // the intercom's own description is in use again
};
