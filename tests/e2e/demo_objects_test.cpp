// The demo's story script with its script pictures and emitter, run by the real player headless: every
// script-object, emitter and preload command it gives is carried out (none is refused for an index
// outside its table), the scene runs for a few seconds of frames, and the player ends in order on
// SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/e2e/player.h"
#include "tests/support/test_support.h"

namespace {

TEST(DemoObjects, ScriptPicturesAndTheEmitterRunInThePlayer) {
    // The story itself, without the title in front of it.
    std::string json = testsupport::ReadFile(testsupport::SourcePath("demo/game.json"));
    const std::string title = "\"firstScript\": \"Title.bin\"";
    ASSERT_NE(json.find(title), std::string::npos);
    json.replace(json.find(title), title.size(), "\"firstScript\": \"Start.bin\"");
    // A debug line once the last of the script pictures' commands has run, so that the test knows the
    // scene has reached them, however long the fades and the walk in front of them take.
    std::string script = testsupport::ReadFile(testsupport::SourcePath("demo/scripts/Start.s"));
    const std::string last = "\ncall 93 ";
    ASSERT_NE(script.find(last), std::string::npos);
    script.insert(script.find('\n', script.find(last) + 1) + 1, "call 42 \"pictures made %d\", 1\n");
    e2e::GameFolder folder;
    ASSERT_TRUE(folder.Build(json, "Start.bin", script));
    // The demo's pictures, made as demo/build.sh makes them, join the system archive.
    const std::string anitool = e2e::Quote(testsupport::BuildPath("tools/anitool"));
    const std::string system = folder.file("work/system");
    ASSERT_TRUE(e2e::Run(e2e::Quote(testsupport::BuildPath("tools/picturetool")) + " picture star 48 48 " +
                         e2e::Quote(system + "/Star.bmp")));
    ASSERT_TRUE(e2e::Run(e2e::Quote(testsupport::BuildPath("tools/picturetool")) + " picture spark 24 12 " +
                         e2e::Quote(system + "/Spark.bmp")));
    ASSERT_TRUE(testsupport::WriteFile(folder.file("Spark.txt"),
                                       "sheet Spark.bmp\nsprite 0 0 12 12 6 6\nsprite 12 0 12 12 6 6\n"
                                       "anime\nframe 0 8\nframe 1 8\nanime\nframe 1 6\nframe 0 6\n"));
    ASSERT_TRUE(e2e::Run(anitool + " build " + e2e::Quote(folder.file("Spark.txt")) + " " +
                         e2e::Quote(system + "/Spark.ani")));
    ASSERT_TRUE(e2e::Run(e2e::Quote(testsupport::BuildPath("tools/pactool")) + " create " +
                         e2e::Quote(folder.file("System.pac")) + " " + e2e::Quote(system) + "/*"));

    e2e::Player player;
    ASSERT_TRUE(player.Start(folder));
    ASSERT_TRUE(player.WaitForLog("step: frame loop\n", 60000)) << player.Log();
    // The pictures made, then two seconds of the game's own updates for them to move.
    ASSERT_TRUE(player.WaitForLog("pictures made 1\n", 240000)) << player.Log();
    ASSERT_TRUE(player.WaitForUpdates(120, 120000)) << player.Log();
    EXPECT_TRUE(player.Signal(SIGTERM));
    EXPECT_EQ(player.Wait(60000), 0) << player.Log();
    const std::string log = player.Log();
    // The dispatcher names each command it refuses or runs without an index ("command 47 (...): ...").
    EXPECT_EQ(log.find("command "), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
}

}  // namespace
