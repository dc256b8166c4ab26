#include "tests/support/demo_folder.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>

#include "tests/support/test_support.h"

namespace testsupport {

namespace {

std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

bool MakeDemo(const std::string& folder, std::string* command) {
    const char* built = std::getenv("ZERAL_DEMO_BUILT");
    struct stat info;
    std::string line;
    if (built && *built && stat(built, &info) == 0 && S_ISDIR(info.st_mode)) {
        // A copy, not links: tests write saves and settings into the game's folder, and some change
        // its archives or settings before they start the player. The gb folder's links are relative.
        line = "mkdir -p " + Quoted(folder) + " && cp -a " + Quoted(std::string(built) + "/.") + " " +
               Quoted(folder);
    } else {
        line = Quoted(SourcePath("demo/build.sh")) + " " + Quoted(BuildPath("")) + " " + Quoted(folder) +
               " >/dev/null";
    }
    if (command) *command = line;
    const int status = std::system(line.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace testsupport
