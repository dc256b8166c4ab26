// Command 12 through the dispatcher: the movie, the script's wait for it, and its dismissal.
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "engine/input/input.h"
#include "engine/sound/dsound.h"
#include "game/controller/command_table.h"
#include "game/controller/script.h"
#include "game/script/decode.h"
#include "game/script/waits.h"
#include "platform/sound.h"
#include "scene/core/input_poll.h"
#include "scene/visual/movie.h"
#include "tests/scene/scene_fixture.h"
#include "tools/movie/movie_writer.h"

namespace scenetest {
namespace {

// Drives movies through the real dispatcher and script runner, with no script loaded, and judges
// them by the globals they leave behind. The fixture writes a silent MPEG into a temporary folder
// and installs a controller; a test then dispatches the command and calls Step until g_wait leaves
// SWAIT_MOVIE, counting the frames on which the wait held. Because g_wait, g_movie and the input
// variables are shared, a test that plays several movies puts g_wait back to SWAIT_RUN before each
// one. This bound keeps a wait that never ends from hanging the run.
constexpr int kMostFrames = 5000;

class MovieCommand : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldFolder = cwd;
        // The working folder belongs to the whole process, so the old one is kept for TearDown to
        // restore.
        ASSERT_TRUE(platform::SetWorkingFolder(dir.path()));
        ASSERT_TRUE(platform::MakeFolder(dir.file("Save")));
        main = new CMain;
        InstallController(main);
        InstallRunnerProbes();
        // No script is loaded: once a wait ends, the runner finds the end and idles.
        main->script = new CScript;
        g_wait = SWAIT_RUN;
        movie::MovieSpec spec;
        spec.audio = false;
        std::string error;
        ASSERT_TRUE(movie::WriteMpeg(dir.file("system/Opening.mpg"), spec, &error)) << error;
        Mount();
        g_frameSurface = &frame;
        g_config.bgmVolume = 64;
    }
    void TearDown() override {
        // Set only by a test that called OpenDevice. The wave device is detached before the close,
        // so the sound code is not left pointing at a closed device.
        if (device) {
            SetWaveDevice(nullptr, 0);
            platform::CloseSoundDevice();
        }
        g_frameSurface = nullptr;
        SceneTest::TearDown();
        delete main->script;
        main->script = nullptr;
        delete main;
        InstallController(nullptr);
        testsupport::ResetAllGlobals();
        platform::SetWorkingFolder(oldFolder);
    }
    // Text and numbers share one index: the name is argument 0, so the volume and start go in
    // value[1] and value[2], and value[0] stays zero.
    void Movie(const char* name, int volume = 100, int start = 0) {
        ScriptArgs args = {};
        args.count = 3;
        args.text[0] = name;
        args.value[1] = volume;
        args.value[2] = start;
        main->Dispatch(12, &args);
    }
    // One frame: the script's runner (its wait tested), then the objects updated. true: the wait is over.
    bool Step() {
        main->UpdateScript();
        // Read before Frame, so the answer is the runner's own; the objects still get their update
        // on the frame that ends the wait.
        const bool over = g_wait != SWAIT_MOVIE;
        Frame();
        return over;
    }

    // A sound device at a sound card's pace, SDL's disk driver into nothing: a movie's sound plays
    // for its length.
    void OpenDevice() {
        // SDL reads these variables when the device is opened, so they have to be set first.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        unsetenv("SDL_DISKAUDIODELAY");
        device = platform::OpenSoundDevice();
        // Put back before the assertion, so that later openings get the dummy driver even if this
        // one failed.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_NE(device, nullptr) << "the disk driver did not open";
        SetWaveDevice(device, 0);
    }

    std::string oldFolder;
    CMain* main = nullptr;
    platform::SoundDevice* device = nullptr;
};

TEST_F(MovieCommand, TheScriptWaitsForTheMovieToEnd) {
    Movie("Opening.mpg");
    ASSERT_NE(g_movie, nullptr);
    EXPECT_EQ(g_wait, SWAIT_MOVIE);
    Settle();
    int n = 0;
    // The Step that finds the wait over is not counted: if the third call returns true, n is 2. A
    // wait that never ends leaves n at 5000, which fails the first check below.
    while (n < kMostFrames && !Step())
        ++n;
    EXPECT_LT(n, kMostFrames);
    EXPECT_GT(n, 10) << "the wait lasted while the movie played";
    EXPECT_EQ(g_movie, nullptr);
}

TEST_F(MovieCommand, AClickDecideOrCancelDismissesIt) {
    const struct {
        const char* how;
        uint8_t left, right;
        uint32_t trigger;
    } cases[] = {
        {"left click", MOUSE_PRESSED, 0, 0},
        {"right click", 0, MOUSE_PRESSED, 0},
        {"decide", 0, 0, INPUT_DECIDE},
        {"cancel", 0, 0, INPUT_CANCEL},
    };
    for (const auto& c : cases) {
        g_wait = SWAIT_RUN;
        Movie("Opening.mpg");
        Settle();
        // One frame without input proves that the wait holds, so its end below is due to the
        // input.
        ASSERT_FALSE(Step()) << c.how;
        g_mouseLeft = c.left;
        g_mouseRight = c.right;
        g_trigger = c.trigger;
        main->UpdateScript();
        EXPECT_NE(g_wait, SWAIT_MOVIE) << c.how;
        // Input left set would dismiss the next case's movie in its first Step.
        g_mouseLeft = g_mouseRight = 0;
        g_trigger = 0;
        Settle();
        EXPECT_EQ(g_movie, nullptr) << c.how;
        // A null g_movie shows only that the pointer was cleared; the empty layer shows that the
        // object has gone too.
        EXPECT_EQ(g_objectManager->GetLayer(LAYER_DEFAULT)->GetCount(), 0)
            << c.how << ": the movie is released";
    }
}

TEST_F(MovieCommand, AMissingMovieOrOneWhosePicturesCannotBeShownEndsTheWaitAtOnce) {
    // Movies that ffmpeg made (tests/fixtures/README.md): H.265 pictures with AAC sound, whose
    // pictures cannot be shown (its sound alone would hold the script), and H.264 pictures with FLAC
    // sound, whose pictures play in silence.
    OpenDevice();
    for (const char* file : {"hevc-aac.mp4", "h264-flac.mkv"})
        ASSERT_TRUE(testsupport::WriteFile(dir.file(std::string("system/") + file),
                                           testsupport::ReadFile(testsupport::FixturePath("movie/") + file)));
    // SetUp mounted before these two files were written.
    Mount();
    const struct {
        const char* name;
        bool plays;
    } cases[] = {{"Missing.mpg", false}, {"hevc-aac.mp4", false}, {"h264-flac.mkv", true}};
    for (const auto& c : cases) {
        g_wait = SWAIT_RUN;
        testing::internal::CaptureStderr();
        Movie(c.name);
        // Even a missing movie starts the wait; it is the runner's next update that ends it, hence
        // n is 0 below.
        EXPECT_EQ(g_wait, SWAIT_MOVIE) << c.name;
        Settle();
        int n = 0;
        while (n < kMostFrames && !Step())
            ++n;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(g_movie, nullptr) << c.name;
        if (c.plays) {
            EXPECT_GT(n, 0) << c.name << ": the wait lasted while its pictures played";
        } else {
            EXPECT_EQ(n, 0) << c.name << ": the script goes on at once";
        }
    }
}

TEST_F(MovieCommand, FastForwardAndTheSettingLeaveMoviesOut) {
    g_config.moviesOff = 1;
    Movie("Opening.mpg");
    EXPECT_EQ(g_movie, nullptr);
    EXPECT_EQ(g_wait, SWAIT_RUN);
    // Switched back on so that the second half depends on g_headless alone.
    g_config.moviesOff = 0;
    g_headless = 1;
    Movie("Opening.mpg");
    EXPECT_EQ(g_movie, nullptr);
    EXPECT_EQ(g_wait, SWAIT_RUN);
    g_headless = 0;
}

}  // namespace
}  // namespace scenetest
