#pragma once
// The one lock between a rebuild of the setup and the comm worker. The window
// thread holds it exclusively while it recreates the document's object arrays
// or the request managers (start-up, the hello reply, a new description, a
// file open, a lost link); the worker holds it shared while it chooses the
// next request and builds the message from the document. It is the outermost
// lock: nobody takes it while holding another of the link's locks.

#include <shared_mutex>

inline std::shared_mutex& DocumentRebuildLock()
{
    static std::shared_mutex lock;
    return lock;
}
