/*
 * Keeps one pointer to the current frame, which it never deletes, and falls back to a shared
 * default object while that is null.
 */
#include "ui/ListViewFrame.h"

namespace {

ListViewFrame* g_frame = nullptr; // window thread only

} // namespace

ListViewFrame& CurrentListViewFrame()
{
    static ListViewFrame standalone;
    return g_frame ? *g_frame : standalone;
}

ListViewFrame* SetListViewFrame(ListViewFrame* frame)
{
    ListViewFrame* previous = g_frame;
    g_frame = frame;
    return previous;
}
