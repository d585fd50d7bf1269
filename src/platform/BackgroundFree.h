#pragma once
// Freeing on a thread of its own: a replaced document of the largest setup is
// tens of thousands of objects, and freeing them on the window thread would
// hold up the views that are about to show the new one. What is handed over
// must no longer be reachable from anywhere else, and its destructor must
// touch nothing but its own memory.

#include <memory>
#include <new>
#include <utility>

class BackgroundFreeItem {
public:
    virtual ~BackgroundFreeItem() = default;
};

// Queues item for the freeing thread (started on first use, joined when the
// program ends after it has freed everything queued). Where no thread can be
// started, item is freed here and now.
void FreeInBackground(std::unique_ptr<BackgroundFreeItem> item) noexcept;

template <class T>
void FreeInBackground(std::unique_ptr<T> object) noexcept
{
    struct Held : BackgroundFreeItem {
        explicit Held(std::unique_ptr<T> o) : object(std::move(o)) {}
        std::unique_ptr<T> object;
    };
    std::unique_ptr<BackgroundFreeItem> held;
    try {
        held = std::make_unique<Held>(std::move(object));
    } catch (const std::bad_alloc&) {
        return; // object was not taken and is freed here
    }
    FreeInBackground(std::move(held));
}

// Returns once everything handed over so far is freed (tests and memory
// figures).
void WaitForBackgroundFrees();
