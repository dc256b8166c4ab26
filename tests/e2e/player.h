#pragma once
// Running the real player: a game folder made with the content tools in build/tools, the player linked
// into it (so that the folder is the program's folder), and the player started headless with its
// standard error kept in a file.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace e2e {

// Runs a shell command line; true when it exits with status 0. Its output goes to the test's log.
bool Run(const std::string& command);
std::string Quote(const std::string& text);
// The game data of a small 320 x 240 game that starts at entry 0 of "Start.bin", with its own name
// and caption (for the JSON that GameFolder::Build takes).
std::string SmallGameJson(const std::string& appName, const std::string& caption);

class GameFolder {
public:
    GameFolder();
    // The game data from a JSON description, the runtime archives, and each script assembled into
    // "Script.pac". The members of "System.pac" (the system animations, their sheet and a readme) stay
    // in "work/system", for tests that pack it again with members of their own. False (with the tool's
    // messages in the log) when a tool fails.
    bool Build(const std::string& gameJson, const std::string& scriptName, const std::string& scriptSource);
    const std::string& path() const { return dir_.path(); }
    std::string file(const std::string& name) const { return dir_.file(name); }

private:
    testsupport::TempDir dir_;
};

class Player {
public:
    ~Player();  // a player still running is killed
    // Starts build/game in the folder with SDL's dummy drivers, ZERAL_TRACE set and a leak making the
    // status 23; its standard error goes to the file logName of the folder.
    bool Start(const GameFolder& folder, const std::string& logName = "stderr.log");
    // Variables ("NAME=value") that replace the defaults above or add to them, for the next Start.
    std::vector<std::string> environment;
    pid_t pid() const { return pid_; }
    // Waits until standard error holds text; false after timeoutMs.
    bool WaitForLog(const std::string& text, int timeoutMs);
    // The frame loop's reports so far ("frames: U updates, D drawn, worst gap G ms", once a second
    // while ZERAL_TRACE is set): those that drew at least one frame.
    int DrawingReports() const;
    // Waits until count more reports that drew frames have come, so that the game has run whole
    // seconds of frames since the call (a loaded machine draws fewer, never none); false after
    // timeoutMs or when the player ended.
    bool WaitForFrames(int count, int timeoutMs);
    // The updates of the game's logic that the reports so far count.
    int Updates() const;
    // Waits until the game has run count more updates (its own time, however slowly a loaded machine
    // runs them); false after timeoutMs or when the player ended.
    bool WaitForUpdates(int count, int timeoutMs);
    // The reports so far that counted no update: seconds in which the game stood still, as it does
    // while it is not the active application.
    int IdleReports() const;
    // Waits until count more of those have come; false after timeoutMs or when the player ended.
    bool WaitForIdleReports(int count, int timeoutMs);
    bool Signal(int signal);
    // Waits for the end; the exit status, or -1 after timeoutMs (the player is then killed).
    int Wait(int timeoutMs);
    std::string Log() const;

private:
    // Waits until done() holds; false after timeoutMs or once the player ended without it.
    bool WaitUntil(const std::function<bool()>& done, int timeoutMs);

    pid_t pid_ = -1;
    int status_ = -1;  // of a player that ended while a wait watched it
    std::string logPath_;
};

}  // namespace e2e
