#pragma once
// The frame's part in the assignment group view: the key assignment chooser
// that adds members, which lives above the resource views.

#include "resources/gui/AsgnGroupView.h"

class CMainFrame;

// Runs the chooser in its add-members mode over the view; each chosen
// assignment reaches the view as 0x842A.
AsgnMemberChooser AsgnGroupMemberChooser(CMainFrame& frame);
