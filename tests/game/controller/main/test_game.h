#pragma once
// A small game made with the project's own tool libraries in a scratch folder: the game data in
// "Config.pac", the runtime archives, and a first script. Tests change into its folder while it lives.

#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tools/pac/pac_writer.h"

namespace gametest {

// The game description every test starts from (texts in UTF-8).
std::string DefaultDescription();

// A compiled script: each id in calls is a system call without arguments, then the end.
std::string ScriptCalling(const std::vector<int>& calls);

class TestGame {
public:
    TestGame();
    ~TestGame();  // back to the folder the test started in

    std::string description = DefaultDescription();
    std::string firstScript = ScriptCalling({});
    // Archives that Build leaves out (base names, "Stand").
    std::vector<std::string> missing;
    // System animations ("SaveMenu.ani") that Build leaves out of "System.pac"; the others are
    // small valid animations over one shared sheet.
    std::vector<std::string> missingMembers;
    // Members added to "System.pac" (pictures such as "Loading.bmp").
    std::vector<pac::Member> systemMembers;

    // Writes everything and changes into the folder; false with a reason.
    bool Build(std::string* error);
    bool WriteArchive(const std::string& name, const std::vector<pac::Member>& members, std::string* error);
    const std::string& path() const { return dir_.path(); }
    std::string file(const std::string& name) const { return dir_.file(name); }

private:
    testsupport::TempDir dir_;
    std::string oldFolder_;
};

}  // namespace gametest
