#pragma once
// The frame's side of the keypanel view: building it with its host, and
// the key search's steps on the view.

class CMainFrame;
class QWidget;
struct KeyAssn;

// The keypanel view on the frame's document; null without a document.
QWidget* CreateKeypanelView(CMainFrame& frame);
// A new search (another port or assignment): the view searches from the
// first key again for this assignment.
void StartKeySearch(const KeyAssn& target);
// Shows the port by setup page, as the search walks it.
void ShowPortBySetupPage(CMainFrame& frame, int port);
// The active keypanel view shows the searched port (it may ask to be
// re-created for it).
void ShowSearchedPort(CMainFrame& frame);
// The active keypanel view moves to the next key holding the searched
// assignment; nothing when another view is active.
void FindNextSearchedKey(CMainFrame& frame);
