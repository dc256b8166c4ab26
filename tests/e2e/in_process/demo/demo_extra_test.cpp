// The demo's extra mode run headless in the player's own frame, with the galleries' flags set as a
// story would leave them (the first background seen, both tracks heard, the scene replayable): the
// picture gallery opens its unlocked picture in the viewer and refuses the locked one, the music
// gallery shows its rows whole with their tracks' titles and plays both tracks, the event gallery
// refuses its event not met, and the scene gallery replays the scene, after which the scene gallery
// comes back with the focus on it.

#include <string>

#include "game/controller/main_mode.h"
#include "game/data/config.h"
#include "game/data/game_state.h"
#include "menu/extra_mode.h"
#include "menu/gallery_cells.h"
#include "tests/e2e/in_process/demo/demo_run.h"

namespace demo {
namespace {

class DemoExtraTest : public DemoRun {
protected:
    CExtraMode* Mode() const { return static_cast<CExtraMode*>(g_extraMode); }
    // Frames until the extra mode takes input again (at most limit).
    bool RunToInteractive(int limit) {
        for (int i = 0; i < limit; ++i) {
            if (Mode() && Mode()->state == CExtraMode::INTERACTIVE) return true;
            Frame();
        }
        return false;
    }
    bool RunUntilGone(int limit) {
        for (int i = 0; i < limit && g_extraMode; ++i)
            Frame();
        return g_extraMode == nullptr;
    }
    int Focused() const { return Mode() && Mode()->focus ? Mode()->focus->id : -1; }
};

TEST_F(DemoExtraTest, EveryGalleryOpensAndTheSceneReplays) {
    g_cgSeen[0] = 1;
    g_bgmHeard[0] = g_bgmHeard[1] = 1;
    g_replaySeen[0] = 1;
    g_main->CmdCgGallery();
    ASSERT_TRUE(RunToInteractive(200));
    EXPECT_EQ(g_mode, GMODE_CG_GALLERY);
    ASSERT_EQ(Focused(), 0);
    CCGThumbnail* unlocked = Mode()->cgCells[0];
    CCGThumbnail* locked = Mode()->cgCells[1];
    EXPECT_EQ(unlocked->Count(), 1);
    EXPECT_EQ(locked->Count(), 0);
    EXPECT_EQ(Mode()->cgCells[2]->valid, 0);

    // The unlocked picture in the viewer, full screen, and back.
    Frame(false, INPUT_DECIDE);
    EXPECT_EQ(g_mode, GMODE_CG_VIEWER);
    for (int i = 0; i < 100 && g_transition; ++i)
        Frame();
    ASSERT_NE(g_visual, nullptr);
    EXPECT_EQ(g_visual->id, 0);
    Frame(false, INPUT_DECIDE);
    EXPECT_EQ(g_mode, GMODE_CG_GALLERY);
    ASSERT_TRUE(RunToInteractive(200));
    EXPECT_EQ(Focused(), 0);
    // The locked one is refused: the gallery stays.
    Frame(false, INPUT_RIGHT);
    ASSERT_EQ(Focused(), 1);
    Frame(false, INPUT_DECIDE);
    EXPECT_EQ(g_mode, GMODE_CG_GALLERY);
    EXPECT_EQ(Mode()->state, CExtraMode::INTERACTIVE);

    // The music gallery's rows stand whole beside the scroll bar, each with its track's title; both
    // tracks play, one after the other, with the gallery open.
    ExpectMusicRowsWholeAndTitled();
    ASSERT_TRUE(RunToInteractive(200));
    Frame(false, INPUT_RIGHT);  // nothing focused: the first row
    ASSERT_EQ(Focused(), 0);
    Frame(false, INPUT_DECIDE);
    EXPECT_EQ(g_gameState.bgmA, 0);
    Frame(false, INPUT_RIGHT);
    Frame(false, INPUT_DECIDE);
    EXPECT_EQ(g_gameState.bgmA, 1);
    EXPECT_NE(g_bgmA, nullptr);
    EXPECT_EQ(g_mode, GMODE_MUSIC_GALLERY);

    // The event not met is refused.
    ExtraSwitchGallery(GMODE_EVENT_GALLERY);
    ASSERT_TRUE(RunToInteractive(200));
    Frame(false, INPUT_RIGHT);
    ASSERT_EQ(Focused(), 0);
    Frame(false, INPUT_DECIDE);
    EXPECT_EQ(Mode()->state, CExtraMode::INTERACTIVE);
    EXPECT_EQ(g_extraScene, 0);

    // The scene replays once the mode has faded out and gone, with the music off.
    ExtraSwitchGallery(GMODE_REPLAY_GALLERY);
    ASSERT_TRUE(RunToInteractive(200));
    Frame(false, INPUT_RIGHT);
    ASSERT_EQ(Focused(), 0);
    Frame(false, INPUT_DECIDE);
    EXPECT_EQ(g_extraScene, 1);
    EXPECT_EQ(g_replayScene, 0);
    EXPECT_EQ(g_gameState.bgmA, -1);
    ASSERT_TRUE(RunUntilGone(200));
    Frame();  // the runner's wait ends and the scene loads
    EXPECT_EQ(std::string(g_gameState.scriptName), "ReplayMode.bin");
    ASSERT_TRUE(RunToRevealed(600));
    EXPECT_EQ(g_visual ? g_visual->id : -1, 1);
    // The scene's end opens the scene gallery again, on the scene replayed.
    Frame(false, INPUT_DECIDE);
    ASSERT_TRUE(RunToInteractive(600));
    EXPECT_EQ(g_mode, GMODE_REPLAY_GALLERY);
    EXPECT_EQ(Focused(), 0);
    EXPECT_EQ(g_extraScene, 0);

    // The event, once its talk has been heard, is seen again the same way, and the event gallery
    // comes back on it.
    g_eventStates[0] = 1;
    ExtraSwitchGallery(GMODE_EVENT_GALLERY);
    ASSERT_TRUE(RunToInteractive(200));
    Frame(false, INPUT_RIGHT);
    ASSERT_EQ(Focused(), 0);
    Frame(false, INPUT_DECIDE);
    EXPECT_EQ(g_extraScene, 1);
    EXPECT_EQ(g_eventScene, 0);
    EXPECT_EQ(g_replayScene, -1);
    ASSERT_TRUE(RunUntilGone(200));
    Frame();
    EXPECT_EQ(std::string(g_gameState.scriptName), "EventMode.bin");
    ASSERT_TRUE(RunToRevealed(600));
    Frame(false, INPUT_DECIDE);
    ASSERT_TRUE(RunToInteractive(600));
    EXPECT_EQ(g_mode, GMODE_EVENT_GALLERY);
    EXPECT_EQ(Focused(), 0);

    // Closing the gallery goes back to the title.
    Frame(false, INPUT_CANCEL);
    ASSERT_TRUE(RunUntilGone(200));
    for (int i = 0; i < 5 && std::string(g_gameState.scriptName) != "Title.bin"; ++i)
        Frame();
    EXPECT_EQ(std::string(g_gameState.scriptName), "Title.bin");
}

// The story's night plays the night's tune, which the title never does: before it only the theme has
// been heard, and once the night comes the tune's row of the music gallery is unlocked, in the running
// game and in "Save\Config.dat".
TEST_F(DemoExtraTest, TheNightPlaysItsTuneAndItsRowOfTheMusicGalleryUnlocks) {
    ASSERT_EQ(g_bgmHeard[0], 1) << "the title plays the theme";
    ASSERT_EQ(g_bgmHeard[1], 0);
    // Up to the first message: the tune never plays before the night shows (a run of the script that
    // spent its time may pause between the two commands, so the night may come a frame first).
    bool tuneBeforeNight = false, heardBefore = false;
    for (int i = 0; i < 3000 && !g_messageText; ++i) {
        Frame();
        const bool night = g_visual && g_visual->id == 1;
        tuneBeforeNight = tuneBeforeNight || (g_gameState.bgmA == 1 && !night);
        heardBefore = heardBefore || (g_bgmHeard[1] && !night);
    }
    ASSERT_NE(g_messageText, nullptr) << "the first message never came";
    EXPECT_FALSE(tuneBeforeNight) << "the tune plays before the night";
    EXPECT_FALSE(heardBefore) << "the tune unlocks before the night";
    ASSERT_EQ(g_gameState.bgmA, 1) << "the night's tune never played";
    ASSERT_NE(g_visual, nullptr);
    EXPECT_EQ(g_visual->id, 1) << "the tune comes with the night";
    ASSERT_NE(g_bgmA, nullptr);
    EXPECT_EQ(g_bgmA->id, 1);
    EXPECT_EQ(g_bgmHeard[1], 1);
    // Kept at once: the file read again unlocks it.
    g_bgmHeard[1] = 0;
    ASSERT_EQ(LoadConfig(), 1);
    EXPECT_EQ(g_bgmHeard[1], 1);

    // The music gallery: both rows heard.
    g_main->CmdCgGallery();
    ASSERT_TRUE(RunToInteractive(200));
    ExtraSwitchGallery(GMODE_MUSIC_GALLERY);
    ASSERT_TRUE(RunToInteractive(200));
    ASSERT_EQ(g_mode, GMODE_MUSIC_GALLERY);
    ASSERT_NE(Mode()->musicRows[1], nullptr);
    EXPECT_EQ(Mode()->musicRows[0]->heard, 1);
    EXPECT_EQ(Mode()->musicRows[1]->heard, 1);
}

}  // namespace
}  // namespace demo
