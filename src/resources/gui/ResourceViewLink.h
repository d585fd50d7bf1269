#pragma once
// What the resource views ask of the link and the main frame beyond the list
// views' frame services: the link driver to queue their reads and real-time
// changes on, and the frame's immediate timer step that sends them at once.
// The frame's view factory fills it; a view without one works offline.

#include <functional>

class CMEROComm;

struct ResourceViewLink {
    // The link driver, null when there is none.
    std::function<CMEROComm*()> comm;
    // The frame's general timer step now (its timer id 50).
    std::function<void()> postImmediateTick;
    // Whether the main frame waits for a reply to a request of its own.
    std::function<bool()> frameWaiting;
    // Whether the main frame has a full refresh of the intercom's setup
    // under way or waiting to start.
    std::function<bool()> fullRefresh;

    CMEROComm* Comm() const { return comm ? comm() : nullptr; }
    bool IsFrameWaiting() const { return frameWaiting && frameWaiting(); }
    bool IsFullRefreshUnderWay() const { return fullRefresh && fullRefresh(); }
    void PostImmediateTick() const
    {
        if (postImmediateTick)
            postImmediateTick();
    }
};
