#pragma once
// The program's run on the window thread: start-up (command line, profile
// and user, single-instance lock, remembered login, description, document,
// frame, restrictions, link, first view), the frame's event loop, shut-down.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMainFrame;
class CMEROeditDoc;

// Runs the whole program: start-up, the main frame's event loop, shut-down.
// Returns the process exit code.
int RunMeroedit(int argc, char* argv[]);

// One session of the program in a running QApplication: what start-up
// builds lives here until the session ends.
class CAppSession {
public:
    CAppSession();
    ~CAppSession();
    CAppSession(const CAppSession&) = delete;
    CAppSession& operator=(const CAppSession&) = delete;

    // Called once the frame is built, before its link is opened.
    void SetFrameBuiltHook(std::function<void(CMainFrame&)> hook);
    // The start-up, for the words of the command line after the program
    // name. unattended: nobody answers a question (every prompt takes its
    // default, no splash, no import, no welcome). False ends the program
    // with ExitCode().
    bool Start(const std::vector<std::string>& args, bool unattended = false);
    int ExitCode() const;
    CMainFrame* Frame() const;
    CMEROeditDoc* Document() const;
    // What outlives the run once the frame has closed: the start-up group
    // and the silenced error kinds; a settings file that could not be
    // written is told once, last.
    void Finish();

private:
    struct State;
    std::unique_ptr<State> m;
};
