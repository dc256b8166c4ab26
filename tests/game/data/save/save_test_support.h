/*
 * Gives each test its own temporary folder as the working directory and puts the globals that the
 * save code reads into a known state. SetUp changes directory, creates the save folder, resets
 * those globals and installs Record, which appends what the save code reports to the list behind
 * Messages(). TearDown takes the recorder out, drops leftover snapshots and returns to the old
 * directory, so tests can run in one process in any order.
 */
#pragma once
// A scratch game folder with "Save\" for the save tests, and small helpers over its files.

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/controller/main.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/data/kept_file.h"
#include "game/data/read_marks.h"
#include "game/data/save_file.h"
#include "platform/file.h"
#include "tests/support/test_support.h"

namespace savetest {

struct Message {
    std::string text;
    int isError;
};

// The static sits inside an inline function, so all source files that include this header share
// one list, built at the first call.
inline std::vector<Message>& Messages() {
    static std::vector<Message> messages;
    return messages;
}

inline void Record(const char* text, int isError) {
    // A null text is stored as an empty string, because constructing std::string from a null
    // pointer is undefined.
    Messages().push_back({text ? text : "", isError});
}

class SaveFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldCwd_ = cwd;
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
        ASSERT_TRUE(platform::MakeFolder(dir_.file("Save")));
        std::memset(g_tableRecords, 0, sizeof g_tableRecords);
        g_tableRecords[TABLE_CHAR] = 4;
        g_system.defaultSpeaker = 2;
        g_system.screenWidth = 800;
        g_system.screenHeight = 600;
        ResetGameStateBlock(g_gameState);
        g_config.lastSavedSlot = -1;
        for (SaveHeader& h : g_saveHeaders)
            ClearSaveHeader(h);
        Messages().clear();
        SetSaveMessageRecorder(Record);
        // A file's failed write is said once until one succeeds: each test starts with none said.
        ResetKeptFileFailures();
    }
    void TearDown() override {
        SetSaveMessageRecorder(nullptr);
        if (g_snapshotList) ClearSnapshots();
        std::memset(g_tableRecords, 0, sizeof g_tableRecords);
        ASSERT_EQ(chdir(oldCwd_.c_str()), 0);
    }

    // The number is the one in the file name, one above the slot index: slot 0 is SaveFile(1),
    // "Save001.dat".
    std::string SaveFile(int number) const {
        char name[32];
        std::snprintf(name, sizeof name, "Save/Save%03d.dat", number);
        return dir_.file(name);
    }
    std::string Bytes(int number) const { return testsupport::ReadFile(SaveFile(number)); }
    bool Exists(int number) const { return platform::FileExists(SaveFile(number)); }
    // Files in "Save" that are not save files (nor the settings and read marks that CMain's shutdown
    // writes).
    std::vector<std::string> Strays() const {
        std::vector<platform::FolderEntry> entries;
        platform::ListFolder(dir_.file("Save"), entries);
        std::vector<std::string> out;
        for (const auto& e : entries) {
            if (e.name == "Config.dat" || e.name == "Script.dat") continue;
            // A save name has 11 characters: "Save", three more, then ".dat" from position 7.
            if (!(e.name.size() == 11 && e.name.compare(0, 4, "Save") == 0 &&
                  e.name.compare(7, 4, ".dat") == 0))
                out.push_back(e.name);
        }
        return out;
    }

    testsupport::TempDir dir_;
    std::string oldCwd_;
};

}  // namespace savetest
