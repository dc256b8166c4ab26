// The program's entry: the program folder becomes the working folder, the game data is read, a second
// copy of the game ends at once, and the application runs until its message loop ends. The exit status
// is 0 when the game ran and every file it keeps was written, 1 when start-up failed, another copy runs
// or a file it keeps could not be written (each said on stderr).

#include <cstdio>
#include <string>

#include "game/controller/zeral.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "game/data/kept_file.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/instance_lock.h"
#include "platform/window.h"

int main(int argc, char** argv) {
    const Edition& edition = GetEdition();
    platform::SetCodePage(*edition.codePage);
    // From here a termination signal ends the game through its shutdown, without the close question.
    platform::CatchTerminationSignals();

    platform::SetProgramPath(argc > 0 ? argv[0] : nullptr);
    platform::SetWorkingFolder(platform::ProgramFolder());

    if (!LoadGameData()) {
        platform::ShowMessageBox(nullptr, edition.Text(TEXT_GAMEDATA_FAILED), nullptr, platform::BOX_OK);
        FreeGameData();
        return 1;
    }

    // The lock stays held for the life of the process. A second copy says where the first holds it.
    static platform::InstanceLock instanceLock;
    if (instanceLock.Acquire(g_system.appName) == platform::InstanceLock::HELD_ELSEWHERE) {
        std::fprintf(stderr, "start: the game already runs (its lock is %s)\n",
                     platform::InstanceLock::LockPath(g_system.appName).c_str());
        FreeGameData();
        return 1;
    }
    // Only this copy writes "Save": a temporary file found there now is what a write of an earlier run
    // left when that run was killed.
    platform::RemoveStaleTemporaryFiles(platform::HostPath("Save"));

    std::string cmdLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) cmdLine += ' ';
        cmdLine += argv[i];
    }
    int started = 0;
    {
        CZeral app;
        started = app.Init(cmdLine.c_str());
        if (started) app.Run();
        app.ExitInstance();
    }
    return started && KeptFileFailures() == 0 ? 0 : 1;
}
