/*
 * Builds a small playable game in a folder with the project's own tools, then runs the real
 * program on it as a child process. The child's stderr goes to a log file, and the waits and
 * counts work by reading that file again and again. pid_ is positive only while there is a child
 * not yet reaped; whichever call reaps it sets pid_ to -1 and keeps the result in status_, so a
 * later Wait still gets it.
 */
#include "tests/e2e/player.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

extern char** environ;

namespace e2e {

namespace {

std::string Tool(const std::string& name) {
    return testsupport::BuildPath("tools/" + name);
}

}  // namespace

std::string SmallGameJson(const std::string& appName, const std::string& caption) {
    // Both texts are pasted in as they are, so a quote or backslash in them must already be
    // escaped for JSON.
    return R"({
  "codepage": 932,
  "system": {
    "appName": ")" +
           appName + R"(",
    "caption": ")" +
           caption + R"(",
    "missingArchiveText": "An archive is missing",
    "screenWidth": 320,
    "screenHeight": 240,
    "firstScript": "Start.bin",
    "firstEntry": 0
  },
  "tables": {
    "BGM.dat": [{"file": "Bgm01.ogg", "loopPoint": -1, "volumePercent": 100}],
    "Visual.dat": [{"image": "Bg01.bmp"}],
    "Stand.dat": [{}],
    "Char.dat": [{"name": "Hero"}],
    "FontColor.dat": [{"name": "White", "r": 16, "g": 16, "b": 16}],
    "ConfigString.dat": [{}],
    "Button.dat": []
  }
})";
}

// Within single quotes the shell leaves everything alone but the quote itself, which has to close
// the string, come escaped and open it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

bool Run(const std::string& command) {
    int status = std::system(command.c_str());
    // A command ended by a signal counts as failed too, as does a shell that could not be started.
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

GameFolder::GameFolder() = default;

bool GameFolder::Build(const std::string& gameJson, const std::string& scriptName,
                       const std::string& scriptSource) {
    std::string work = dir_.file("work");
    std::string json = work + "/game.json";
    std::string source = work + "/" + scriptName + ".s";
    std::string compiled = work + "/script/" + scriptName;
    if (!Run("mkdir -p " + Quote(work + "/config") + " " + Quote(work + "/script") + " " +
             Quote(work + "/readme")))
        return false;
    if (!testsupport::WriteFile(json, gameJson) || !testsupport::WriteFile(source, scriptSource) ||
        !testsupport::WriteFile(work + "/readme/Readme.txt", "test\n")) {
        return false;
    }
    std::string pactool = Quote(Tool("pactool"));
    bool ok =
        Run(Quote(Tool("gamedata")) + " build " + Quote(json) + " " + Quote(work + "/config")) &&
        Run(Quote(Tool("scriptasm")) + " asm " + Quote(source) + " " + Quote(compiled)) &&
        Run(pactool + " create " + Quote(dir_.file("Config.pac")) + " " + Quote(work + "/config") + "/*") &&
        Run(pactool + " create " + Quote(dir_.file("Script.pac")) + " " + Quote(compiled));
    // The system animations start-up loads: one sprite each of a shared sheet, beside "Readme.txt".
    std::string anitool = Quote(Tool("anitool"));
    std::string system = work + "/system";
    std::string description = work + "/SystemAnime.txt";
    ok = ok && Run("mkdir -p " + Quote(system)) &&
         testsupport::WriteFile(description,
                                "sheet SystemAnime.bmp\nsprite 0 0 16 16 0 0\nanime\nframe 0 1\n") &&
         Run(anitool + " sheet " + Quote(system + "/SystemAnime.bmp") + " 1 1 16 16") &&
         Run("cp " + Quote(work + "/readme/Readme.txt") + " " + Quote(system));
    for (const char* name : {"SaveMenu", "SaveMenuNo", "ScrollBar", "CheckButton", "RadioButton",
                             "ConfigMenuButton", "MessageWindow", "NameWindow", "NewIcon", "TitleBar",
                             "Slider", "BackLog", "MessageIcon", "HelpChip", "DayWindow"}) {
        ok = ok && Run(anitool + " build " + Quote(description) + " " + Quote(system + "/" + name + ".ani"));
    }
    // The seven system sounds: one short tone each.
    for (const char* name : {"Cursor", "Select", "Cancel", "Fail", "Menu", "Save", "Start"}) {
        ok = ok && Run(Quote(Tool("soundtool")) + " tone " + Quote(system + "/SystemSE_" + name + ".wav") +
                       " sine 880 50");
    }
    // Packed only now, when the animations and sounds are all in the folder. The folder stays, so
    // a test can add files to it and pack again.
    ok = ok && Run(pactool + " create " + Quote(dir_.file("System.pac")) + " " + Quote(system) + "/*");
    for (const char* archive : {"Stand", "Face", "Visual"}) {
        ok = ok && Run(pactool + " create " + Quote(dir_.file(std::string(archive) + ".pac")) + " " +
                       Quote(work + "/readme/Readme.txt"));
    }
    // Start runs the program through this link. ln fails when the name is taken, so Build works
    // once for a folder.
    return ok && Run("ln -s " + Quote(testsupport::BuildPath("game")) + " " + Quote(dir_.file("game")));
}

Player::~Player() {
    if (pid_ > 0) {
        // SIGKILL cannot be caught, so the blocking wait after it ends, and no zombie is left
        // behind.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

// An earlier child must have been waited for before a second call, since pid_ is overwritten here.
bool Player::Start(const GameFolder& folder, const std::string& logName) {
    logPath_ = folder.file(logName);
    status_ = -1;
    std::vector<std::string> env;
    // The inherited values of these variables are dropped, so the test's own settings below are
    // the only ones the child sees.
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (entry.rfind("SDL_VIDEODRIVER=", 0) == 0 || entry.rfind("SDL_AUDIODRIVER=", 0) == 0 ||
            entry.rfind("ZERAL_TRACE=", 0) == 0 || entry.rfind("XDG_RUNTIME_DIR=", 0) == 0) {
            continue;
        }
        env.push_back(entry);
    }
    env.push_back("SDL_VIDEODRIVER=dummy");
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back("ZERAL_TRACE=1");
    env.push_back("XDG_RUNTIME_DIR=" + folder.path());  // the instance lock stays in the test's folder
    // The leak check of every run (the system libraries' own leaks are suppressed in every sanitized
    // program). A leak ends it with status 23, which no test expects, where a failed run ends with 1.
    env.push_back("LSAN_OPTIONS=exitcode=23");
    for (const std::string& entry : environment) {
        // The name keeps its '=', so "DISPLAY=" does not match a longer name that begins the same
        // way. Every entry must hold a '=': without one, npos + 1 is 0 and the empty name would
        // match, and erase, everything gathered so far.
        std::string name = entry.substr(0, entry.find('=') + 1);
        for (auto it = env.begin(); it != env.end();)
            it = it->rfind(name, 0) == 0 ? env.erase(it) : it + 1;
        env.push_back(entry);
    }
    // These pointers lead into the strings of env, which must not change from here until the
    // spawn.
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::string program = folder.file("game");
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // O_TRUNC empties the log of an earlier run, so a wait cannot be met by that run's lines.
    posix_spawn_file_actions_addopen(&actions, 2, logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    int result = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // After a failed spawn the content of pid_ is unspecified; -1 keeps Signal, Wait and the
    // destructor away from it.
    if (result != 0) pid_ = -1;
    return result == 0;
}

namespace {

int ExitStatus(int status) {
    // A death by signal is told as shells do it: SIGKILL, 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

// The search covers the whole log, so a text written before the call is found at once. The child
// is left running on a timeout.
bool Player::WaitForLog(const std::string& text, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (Log().find(text) != std::string::npos) return true;
        int status = 0;
        if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            status_ = ExitStatus(status);
            // The child may have written the text after the look above and before its end, so the
            // finished log is searched once more.
            return Log().find(text) != std::string::npos;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

namespace {

// Calls seen(updates, drawn) for each of the frame loop's reports in the log.
template <typename Seen>
void EachReport(const std::string& log, Seen seen) {
    for (size_t at = log.find("frames: "); at != std::string::npos; at = log.find("frames: ", at + 1)) {
        int updates = 0, drawn = 0;
        // Both numbers must be read, so other lines that merely contain "frames: " are passed
        // over.
        if (std::sscanf(log.c_str() + at, "frames: %d updates, %d drawn", &updates, &drawn) == 2)
            seen(updates, drawn);
    }
}

}  // namespace

int Player::DrawingReports() const {
    int count = 0;
    // This counts reports with at least one drawn frame, not the frames: reports of 0, 12 and 30
    // drawn give 2.
    EachReport(Log(), [&](int, int drawn) { count += drawn > 0 ? 1 : 0; });
    return count;
}

int Player::Updates() const {
    int count = 0;
    EachReport(Log(), [&](int updates, int) { count += updates; });
    return count;
}

bool Player::WaitForFrames(int count, int timeoutMs) {
    // The target is set from the log as it is now, so only reports that come after this call can
    // meet it.
    const int target = DrawingReports() + count;
    return WaitUntil([&] { return DrawingReports() >= target; }, timeoutMs);
}

bool Player::WaitForUpdates(int count, int timeoutMs) {
    const int target = Updates() + count;
    return WaitUntil([&] { return Updates() >= target; }, timeoutMs);
}

int Player::IdleReports() const {
    int count = 0;
    EachReport(Log(), [&](int updates, int) { count += updates == 0 ? 1 : 0; });
    return count;
}

bool Player::WaitForIdleReports(int count, int timeoutMs) {
    const int target = IdleReports() + count;
    return WaitUntil([&] { return IdleReports() >= target; }, timeoutMs);
}

bool Player::WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        int status = 0;
        // With no child left the log cannot grow, so waiting on would be useless.
        if (pid_ <= 0) return false;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            status_ = ExitStatus(status);
            // The last output may have come between the check above and the child's end, so the
            // condition gets a final try.
            return done();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool Player::Signal(int signal) {
    // The check on pid_ matters: kill with -1 would signal every process the user may signal, and
    // with 0 the test's own group.
    return pid_ > 0 && kill(pid_, signal) == 0;
}

int Player::Wait(int timeoutMs) {
    // The child was already reaped by another wait, or never started; in the latter case status_
    // is still the -1 set by Start.
    if (pid_ <= 0) return status_;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            status_ = ExitStatus(status);
            return status_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Out of time, the child is killed and reaped, and -1 is returned, which no ended child gives,
    // as ExitStatus is never negative.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return -1;
}

std::string Player::Log() const {
    // Read afresh at each call, so it also holds what a running child has written so far.
    return testsupport::ReadFile(logPath_);
}

}  // namespace e2e
