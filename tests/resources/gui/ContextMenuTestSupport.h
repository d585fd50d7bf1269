#pragma once
// What the context menu tests share: a frame that answers one program mode
// while it lives, and the texts of built menu items as the operator reads
// them.

#include <string>
#include <vector>

#include "resources/gui/ContextMenu.h"
#include "ui/ListViewFrame.h"

// The list views' frame, answering the mode given; the previous frame is put
// back when it goes.
struct ModeFrame : ListViewFrame {
    explicit ModeFrame(int m) : mode(m) { previous = SetListViewFrame(this); }
    ~ModeFrame() override { SetListViewFrame(previous); }
    int AppMode() const override { return mode; }
    int mode;
    ListViewFrame* previous;
};

// The items' texts in order, "-" for a separator.
inline std::vector<std::string> MenuTexts(const std::vector<ContextMenuItem>& items)
{
    std::vector<std::string> texts;
    for (const ContextMenuItem& item : items)
        texts.push_back(item.kind == ContextMenuItem::Kind::Separator ? "-" : item.text);
    return texts;
}
