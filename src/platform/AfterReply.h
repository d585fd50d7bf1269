#pragma once
// The window thread handles the intercom's replies one at a time, and the
// link sends nothing until the reply being handled is done with. What would
// stop it there (a box that only waits for the operator's OK, a dialog or a
// wait that watches the link) is kept while a reply is handled and done once
// the handling is over, in the order it came.
//
// Window thread only: the mark is the calling thread's, and the kept work
// runs on the thread that handles the replies.

#include <cstddef>
#include <functional>

// While one lives, the calling thread is handling a reply (marks nest).
// When the outermost one ends, the kept work is handed to the notifier, or
// done at once when none is installed.
class ReplyHandlingMark {
public:
    ReplyHandlingMark();
    ~ReplyHandlingMark();
    ReplyHandlingMark(const ReplyHandlingMark&) = delete;
    ReplyHandlingMark& operator=(const ReplyHandlingMark&) = delete;
};

// True while the calling thread handles a reply.
bool IsHandlingReply();

// Does work at once when no reply is being handled; otherwise keeps it,
// behind whatever was kept before, until the handling is over.
void RunAfterReplyHandling(std::function<void()> work);

// Does the kept work, oldest first, as long as no reply is being handled
// (the window's event loop calls it once notified). Work that shows a box
// keeps the rest waiting until the box is answered, however long it stays
// up (replies handled inside it only add to the rest): the operator answers
// the boxes in the order they were told. A run asked for inside the box
// does nothing; each piece of work is done once.
void RunKeptAfterReplyWork();
// Forgets the kept work without doing it (the window that would show it is
// going away).
void DropKeptAfterReplyWork();
size_t KeptAfterReplyWorkCount();

// Asked to have RunKeptAfterReplyWork called soon from the window's event
// loop: once when work is first kept (so that it keeps its place among the
// events posted meanwhile), and again when a handling ends with work still
// kept. Answers the notifier it replaced.
using AfterReplyNotifier = std::function<void()>;
AfterReplyNotifier SetAfterReplyNotifier(AfterReplyNotifier notifier);
