// Saves killed with SIGKILL at random moments of the write: every file left is a whole save, the
// manual slot holds the old or a newer save, the auto-save history keeps its order with at most one
// gap (which the next start closes), and what is left besides the saves is only the durable writer's
// temporary files (which the start-up clean-up removes).

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/game/data/save/save_test_support.h"

namespace {

using savetest::SaveFolderTest;

enum { KILL_ROUNDS = 200, MANUAL_SLOT = 5 };

// Each save carries an id in the first game variable; ids only grow. A file is decoded whole once; a
// file that was only renamed since (same inode, size and time) keeps its id.
int SavedId(int slot) {
    static std::map<std::tuple<ino_t, off_t, time_t, long>, int> known;
    char path[32];
    SavePath(slot, path, sizeof path);
    struct stat st;
    if (stat(platform::HostPath(path).c_str(), &st) != 0) return -1;
    auto key = std::make_tuple(st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    auto found = known.find(key);
    if (found != known.end()) return found->second;
    std::unique_ptr<SaveContents> contents = ReadSave(slot);
    int id = contents ? contents->state.vars[0] : -1;
    if (id != -1) known[key] = id;
    return id;
}

class SaveKillTest : public SaveFolderTest {
protected:
    long window_ = 0;  // microseconds of one manual save and one auto-save
};

// The ids of the history's files, newest first (missing files left out); false when one does not decode.
bool HistoryIds(std::vector<int>& ids) {
    ids.clear();
    for (int slot = SAVE_AUTO_FIRST; slot <= SAVE_AUTO_LAST; ++slot) {
        char path[32];
        SavePath(slot, path, sizeof path);
        if (!platform::FileExists(platform::HostPath(path))) continue;
        int id = SavedId(slot);
        if (id == -1) return false;
        ids.push_back(id);
    }
    return true;
}

TEST_F(SaveKillTest, KilledSavesLeaveOldOrNewWholeFiles) {
    // One save of each kind to know how long a save takes on this machine.
    {
        CMain main;
        g_gameState.vars[0] = 1;
        auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(main.SaveGame(MANUAL_SLOT), 1);
        ASSERT_EQ(main.AutoSave(), 1);
        auto took = std::chrono::steady_clock::now() - start;
        window_ = std::chrono::duration_cast<std::chrono::microseconds>(took).count();
    }
    std::mt19937 random(20261216);
    int lastManual = SavedId(MANUAL_SLOT);
    int killedMidWrite = 0, tempsLeft = 0;
    std::vector<int> history;
    ASSERT_TRUE(HistoryIds(history));
    for (int round = 0; round < KILL_ROUNDS; ++round) {
        SCOPED_TRACE(round);
        int base = (round + 1) * 1000;
        std::fflush(nullptr);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves without end, alternating the manual slot and the auto-save, each with a new id.
            CMain* main = new CMain;
            for (int id = base;; ++id) {
                g_gameState.vars[0] = id;
                if (id % 2) {
                    main->AutoSave();
                } else {
                    main->SaveGame(MANUAL_SLOT);
                }
                if (id >= base + 900) _exit(0);
            }
        }
        // Somewhere within the first few saves, whatever the step they are at.
        std::uniform_int_distribution<long> delay(0, 3 * window_ / 2);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status)) ++killedMidWrite;

        // The manual slot: a whole save, the one before or a newer one.
        int manual = SavedId(MANUAL_SLOT);
        ASSERT_NE(manual, -1) << "the manual slot does not decode";
        ASSERT_GE(manual, lastManual);
        lastManual = manual;
        // The history: every file decodes, ids fall from the newest to the oldest, and the saves it
        // held before are still there in their order, less at most one oldest for each auto-save begun.
        std::vector<int> ids;
        ASSERT_TRUE(HistoryIds(ids)) << "an auto-save file does not decode";
        std::vector<int> kept;
        int added = 0;
        for (size_t i = 0; i < ids.size(); ++i) {
            if (i > 0) {
                ASSERT_LT(ids[i], ids[i - 1]);
            }
            if (ids[i] >= base) {
                ++added;
            } else {
                kept.push_back(ids[i]);
            }
        }
        ASSERT_LE(kept.size(), history.size());
        ASSERT_TRUE(std::equal(kept.begin(), kept.end(), history.begin())) << "an older save was lost";
        ASSERT_GE(kept.size() + static_cast<size_t>(added) + 1, history.size())
            << "more than the oldest dropped";
        history = ids;
        // Nothing else than the writer's temporary files, which the start-up removes.
        for (const std::string& stray : Strays())
            ASSERT_TRUE(platform::IsTemporaryName(stray)) << stray;
        tempsLeft += platform::RemoveStaleTemporaryFiles(dir_.file("Save"));
        ASSERT_TRUE(Strays().empty());
        // The next run starts from what the files say, with the holes a kill left closed: the history
        // is contiguous from the newest slot and keeps its order.
        CloseAutoSaveGaps();
        ReadSaveHeaders();
        std::vector<int> closed;
        ASSERT_TRUE(HistoryIds(closed));
        ASSERT_EQ(closed, ids);
        for (int slot = SAVE_AUTO_FIRST; slot <= SAVE_AUTO_LAST; ++slot)
            ASSERT_EQ(SaveSlotEmpty(g_saveHeaders[slot]),
                      slot - SAVE_AUTO_FIRST >= static_cast<int>(ids.size()))
                << slot;
    }
    std::printf(
        "[ kill test ] %d rounds, %d killed during a save, %d temporary files cleaned, one save "
        "of each kind %ld us\n",
        KILL_ROUNDS, killedMidWrite, tempsLeft, window_);
    EXPECT_GT(killedMidWrite, KILL_ROUNDS / 2);
}

}  // namespace
