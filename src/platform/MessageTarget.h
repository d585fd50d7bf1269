#pragma once
// Where core code delivers the program's private window messages. The GUI
// implements it over a widget (a custom event per message); tests use a
// recording target. Post is safe from any thread; Send only from the window
// thread, and returns the receiver's answer.

#include <cstdint>

class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    virtual void Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) = 0;
    virtual intptr_t Send(uint32_t msg, uintptr_t wParam, intptr_t lParam) = 0;
};
