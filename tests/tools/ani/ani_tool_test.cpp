/*
 * Tests the animation writer from its text form to pixels on a surface. One description is parsed,
 * built into bytes and dumped again, then packed with its sheet and loaded through the engine's
 * pack and caches, so that writer and reader are held to the same format. The last test repeats
 * the main steps through the built anitool program and checks its exit status and messages. Each
 * test that writes files does so in its own temporary folder.
 */
#include "tools/ani/ani_writer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "engine/anime/anime.h"
#include "engine/anime/anime_manager.h"
#include "engine/anime/surface_manager.h"
#include "engine/draw/memory_surface.h"
#include "engine/file/pack.h"
#include "tests/support/test_support.h"

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Two sprites side by side and three animations: the first runs 3 + 2 = 5 ticks, the second has no
// frames, the third shows sprite 1 for 7 ticks. The empty one checks that an anime line directly
// after another still counts.
const char kDescription[] =
    "# two buttons\n"
    "sheet grid.png\n"
    "sprite 0 0 16 16 8 8   # cell 0\n"
    "sprite 16 0 16 16 8 8\n"
    "anime\n"
    "frame 0 3\n"
    "frame 1 2\n"
    "anime\n"
    "anime\n"
    "frame 1 7\n";

TEST(AniDescription, ParsesItemsAndNamesTheBadLine) {
    ani::Anime a;
    std::string error;
    ASSERT_TRUE(ani::ParseDescription(kDescription, a, &error)) << error;
    EXPECT_EQ(a.sheet, "grid.png");
    ASSERT_EQ(a.sprites.size(), 2u);
    EXPECT_EQ(a.sprites[1].x, 16);
    EXPECT_EQ(a.sprites[1].anchorY, 8);
    ASSERT_EQ(a.animations.size(), 3u);
    EXPECT_EQ(a.animations[0].size(), 2u);
    EXPECT_TRUE(a.animations[1].empty());
    EXPECT_EQ(a.animations[2][0].ticks, 7);

    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"sprite 0 0 1 1 0 0\n", "no sheet named"},
        {"sheet a.bmp\nframe 0 1\n", "line 2: frame before the first anime"},
        {"sheet a.bmp\nanime\nframe 0 1\n", "line 3: no such sprite"},
        {"sheet a.bmp\nsprite 1 2 3\n", "line 2: sprite needs X Y W H AX AY"},
        {"sheet a.bmp\nwobble\n", "line 2: unknown item wobble"},
        {"sheet a.bmp extra\n", "line 1: unexpected extra"},
        {"sheet 0123456789012345678901234567890123\n", "line 1: sheet needs a name of 1 to 31 bytes"},
    };
    // The same Anime and error string serve each case, so a case also shows that what an earlier
    // parse left does not leak into the next message.
    for (const Case& c : cases) {
        EXPECT_FALSE(ani::ParseDescription(c.text, a, &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
    // Set directly, past the parser's own check: 32 bytes is one more than the 31 a sheet name may
    // have, and BuildAni has to refuse it by itself.
    a.sheet = std::string(32, 'x');
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(ani::BuildAni(a, ani::FAULT_NONE, bytes, &error));
}

TEST(AniWriter, BytesOfTheFormat) {
    ani::Anime a;
    ASSERT_TRUE(ani::ParseDescription(kDescription, a, nullptr));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ani::BuildAni(a, ani::FAULT_NONE, bytes, nullptr));
    // 48 bytes before the sprites, 28 for each sprite, then 4 for each animation and 8 for each of
    // its frames: 48 + 56 + 20 + 4 + 12 = 140.
    ASSERT_EQ(bytes.size(), 48u + 2 * 28 + (4 + 16) + 4 + (4 + 8));
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), std::string("ANI\0", 4));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[8])), "grid.png");
    EXPECT_EQ(bytes[40], 2);        // sprites
    EXPECT_EQ(bytes[44], 3);        // animations
    EXPECT_EQ(bytes[48 + 28], 16);  // the second sprite's x
    std::vector<std::string> lines;
    std::string error;
    ASSERT_TRUE(ani::DumpAni(bytes, lines, &error)) << error;
    EXPECT_EQ(lines,
              (std::vector<std::string>{"sheet grid.png sprites 2 animations 3", "sprite 0 0 0 16 16 8 8",
                                        "sprite 1 16 0 16 16 8 8", "anime 0 frames 2 ticks 5",
                                        "anime 1 frames 0 ticks 0", "anime 2 frames 1 ticks 7"}));
    // The fault is written on purpose: BuildAni still succeeds, and it is the reader that must
    // refuse the bytes.
    ASSERT_TRUE(ani::BuildAni(a, ani::FAULT_SPRITE_INDEX, bytes, nullptr));
    EXPECT_FALSE(ani::DumpAni(bytes, lines, &error));
    EXPECT_FALSE(ani::DumpAni({}, lines, &error));
}

// The tool's pack, read by the game's own caches: the animation, its sheet and its pixels.
TEST(AniWriter, PackedAnimationsLoadThroughTheCaches) {
    TempDir dir;
    ASSERT_TRUE(WriteFile(dir.file("buttons.txt"), kDescription));
    std::string error;
    // The sheet has to exist before packing, under the name the description gives;
    // PackDescriptions is handed the description alone.
    ASSERT_TRUE(ani::WriteGridSheet(dir.file("grid.png"), 2, 1, 16, 16, &error)) << error;
    ASSERT_TRUE(ani::PackDescriptions(dir.file("ui.pac"), {dir.file("buttons.txt")}, &error)) << error;

    CPack pack;
    ASSERT_TRUE(pack.Init());
    ASSERT_TRUE(pack.AddArchive(dir.file("ui.pac").c_str()));
    CMemorySurfaceManager surfaces;
    surfaces.Init();
    CAnimeManager animes(&surfaces);
    CAnime* anime = animes.Get(&pack, "buttons.ani", SK_TEXTURE);
    ASSERT_NE(anime, nullptr);
    EXPECT_EQ(anime->GetTotalTicks(0), 5);
    CMemorySurface target;
    ASSERT_TRUE(target.Create(32, 32, SK_TEXTURE));
    // Sprite 0 covers ticks 0 to 2 and sprite 1 ticks 3 and 4. The anchor of 8, 8 puts the cell's
    // corner at 16 - 8 = 8, so it fills 8 to 23 both ways and leaves 24 untouched.
    anime->Draw(&target, 16, 16, 0, 4, DM_COPY, 256);  // tick 4: sprite 1
    const ani::Picture grid = ani::GridSheet(2, 1, 16, 16);
    // The grid is 32 pixels wide, so in its top row index 16 is the second cell's first pixel and
    // 31 its last.
    EXPECT_EQ(target.GetPixel(8, 8), grid.pixels[16]);
    EXPECT_EQ(target.GetPixel(23, 23), grid.pixels[31]);
    EXPECT_NE(grid.pixels[0], grid.pixels[16]);
    EXPECT_EQ(target.GetPixel(24, 24), 0u);
    // The animation holds its sheet, so the surface count can only reach zero after this release.
    animes.Release(anime);
    EXPECT_EQ(surfaces.GetTotalRefs(), 0);

    // A BMP sheet: the two headers, then 24-bit rows padded to 4 bytes.
    std::vector<uint8_t> bmp = ani::EncodeBmp(grid);
    EXPECT_EQ(bmp[0], 'B');
    // A row is 32 * 3 = 96 bytes, already a multiple of 4, so no padding is added.
    EXPECT_EQ(bmp.size(), 54u + 32 * 3 * 16);
}

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// Goes through the shell, which splits the arguments at spaces. Each run overwrites the two
// captured files, and a tool that did not exit normally gives status -1.
ToolRun Anitool(const TempDir& dir, const std::string& arguments) {
    std::string command = testsupport::BuildPath("tools/anitool") + " " + arguments + " >" +
                          dir.file("stdout") + " 2>" + dir.file("stderr");
    int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(dir.file("stdout")),
            ReadFile(dir.file("stderr"))};
}

TEST(Anitool, Commands) {
    TempDir dir;
    ASSERT_TRUE(WriteFile(dir.file("b.txt"), kDescription));
    EXPECT_EQ(Anitool(dir, "sheet " + dir.file("grid.png") + " 2 1 16 16").status, 0);
    EXPECT_EQ(Anitool(dir, "build " + dir.file("b.txt") + " " + dir.file("b.ani")).status, 0);
    ToolRun dump = Anitool(dir, "dump " + dir.file("b.ani"));
    EXPECT_EQ(dump.status, 0);
    // The first line is 38 bytes long with its newline.
    EXPECT_EQ(dump.out.substr(0, 38), "sheet grid.png sprites 2 animations 3\n");
    EXPECT_EQ(Anitool(dir, "pack " + dir.file("p.pac") + " " + dir.file("b.txt")).status, 0);
    CPack pack;
    ASSERT_TRUE(pack.Init());
    ASSERT_TRUE(pack.AddArchive(dir.file("p.pac").c_str()));
    EXPECT_NE(pack.Find("b.ani"), nullptr);
    EXPECT_NE(pack.Find("grid.png"), nullptr);

    ToolRun bad = Anitool(dir, "sheet " + dir.file("grid.gif") + " 2 1 16 16");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "anitool: the sheet must be .bmp or .png: " + dir.file("grid.gif") + "\n");
    EXPECT_EQ(Anitool(dir, "pack " + dir.file("q.pac") + " " + dir.file("missing.txt")).status, 1);
    // A valid PNG, but not an animation file.
    EXPECT_EQ(Anitool(dir, "dump " + dir.file("grid.png")).status, 1);
    EXPECT_EQ(Anitool(dir, "sheet x.png 0 1 1 1").status, 1);
    EXPECT_EQ(Anitool(dir, "").status, 1);
}

}  // namespace
