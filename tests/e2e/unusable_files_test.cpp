// The real player on a game whose archives lack or spoil what its script and tables name: a background
// that is missing, one that is a run-length coded BMP and one cut short, a sound effect that is missing
// and one that is damaged. Each is named once on stderr, with where it was looked for and why, however
// many times the script asks for it, and the game goes on.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/e2e/picture.h"
#include "tests/e2e/player.h"
#include "tests/support/test_support.h"

namespace {

const char kScript[] = R"(entry 0
block 0
label_a 1
call 99 0, 0, 0, 0, 0
call 99 1, 0, 0, 0, 0
call 99 2, 0, 0, 0, 0
call 186 "Se01", 100, 0
call 186 "Se02", 100, 0
call 186 "Se03", 100, 0
call 42 "round done", 0
call 13 5, 0
goto_a 1
)";

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(UnusableFiles, EachIsNamedOnceWithWhereAndWhy) {
    std::string json = e2e::SmallGameJson("ZeralUnusableFiles", "Zeral unusable files");
    const std::string visuals = R"("Visual.dat": [{"image": "Bg01.bmp"}])";
    ASSERT_NE(json.find(visuals), std::string::npos);
    json.replace(json.find(visuals), visuals.size(),
                 R"("Visual.dat": [{"image": "Bg01.bmp"}, {"image": "Bg02.bmp"}, {"image": "Bg03.bmp"}])");
    e2e::GameFolder folder;
    ASSERT_TRUE(folder.Build(json, "Start.bin", kScript));

    // Visual.pac: no "Bg01.bmp", "Bg02.bmp" run-length coded (as ImageMagick writes a picture of few
    // colours), "Bg03.bmp" cut short. Se.pac: no "Se01", "Se02.wav" a RIFF WAVE without its format,
    // "Se03.wav" a good sound.
    const std::string pactool = e2e::Quote(testsupport::BuildPath("tools/pactool"));
    const std::string visual = folder.file("work/visual"), se = folder.file("work/se");
    ASSERT_TRUE(e2e::Run("mkdir -p " + e2e::Quote(visual) + " " + e2e::Quote(se)));
    ASSERT_TRUE(testsupport::WriteFile(
        visual + "/Bg02.bmp", testsupport::ReadFile(testsupport::FixturePath("bmp-layouts/rle8.bmp"))));
    const std::string whole = e2e::SplitBmp(320, 240);
    ASSERT_TRUE(testsupport::WriteFile(visual + "/Bg03.bmp", whole.substr(0, whole.size() / 2)));
    ASSERT_TRUE(testsupport::WriteFile(se + "/Se02.wav", std::string("RIFF\x0c\0\0\0WAVELIST\0\0\0\0", 20)));
    ASSERT_TRUE(e2e::Run(e2e::Quote(testsupport::BuildPath("tools/soundtool")) + " tone " +
                         e2e::Quote(se + "/Se03.wav") + " sine 880 50"));
    ASSERT_TRUE(e2e::Run(pactool + " create " + e2e::Quote(folder.file("Visual.pac")) + " " +
                         e2e::Quote(visual) + "/*"));
    ASSERT_TRUE(
        e2e::Run(pactool + " create " + e2e::Quote(folder.file("Se.pac")) + " " + e2e::Quote(se) + "/*"));

    e2e::Player player;
    ASSERT_TRUE(player.Start(folder));
    ASSERT_TRUE(player.WaitForLog("step: frame loop\n", 60000)) << player.Log();
    // Five rounds of the script: each name asked for five times, over many frames.
    for (int i = 0; i < 600 && Count(player.Log(), "round done\n") < 5; ++i)
        ASSERT_TRUE(player.WaitForUpdates(1, 60000)) << player.Log();
    ASSERT_GE(Count(player.Log(), "round done\n"), 5u) << player.Log();
    EXPECT_TRUE(player.Signal(SIGTERM));
    EXPECT_EQ(player.Wait(60000), 0) << player.Log();

    const std::string log = player.Log();
    const std::string where =
        "in \"System.pac\", \"Script.pac\", \"Visual.pac\", \"Se.pac\", \"Config.pac\"\n";
    const std::string lines[] = {
        "picture: \"Bg01.bmp\" is not shown: it is not found " + where,
        "picture: \"Bg02.bmp\" in \"Visual.pac\" is not shown: it is a run-length coded BMP, which the "
        "player "
        "does not read\n",
        "picture: \"Bg03.bmp\" in \"Visual.pac\" is not shown: it is damaged (a BMP that ends in its rows)\n",
        "sound: \"Se01\" is not played: it is not found (as \"Se01.ogg\" or \"Se01.wav\") " + where,
        "sound: \"Se02.wav\" in \"Se.pac\" is not played: it is a damaged WAVE file\n",
    };
    for (const std::string& line : lines)
        EXPECT_EQ(Count(log, line), 1u) << line << "\n" << log;
    // The good sound says nothing, and no line comes twice (the small game lacks pictures of the
    // player's own too, the bars' among them: each is named once as well).
    EXPECT_EQ(Count(log, "Se03"), 0u) << log;
    for (size_t at = 0; at < log.size();) {
        const size_t end = log.find('\n', at);
        const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
        if (line.rfind("picture: ", 0) == 0 || line.rfind("sound: ", 0) == 0) {
            EXPECT_EQ(Count(log, line), 1u) << line;
        }
        at = end == std::string::npos ? log.size() : end + 1;
    }
}

}  // namespace
