// The save file: its layout, a round trip that is byte-identical, damaged files refused, the
// thumbnail and the summary.

#include <climits>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/file/huffman.h"
#include "game/data/edition.h"
#include "tests/game/data/save/save_test_support.h"

namespace {

using savetest::SaveFolderTest;

uint32_t WordAt(const std::vector<uint8_t>& b, size_t pos) {
    return static_cast<uint32_t>(b[pos]) | b[pos + 1] << 8 | b[pos + 2] << 16 |
           static_cast<uint32_t>(b[pos + 3]) << 24;
}
void PutWordAt(std::vector<uint8_t>& b, size_t pos, uint32_t v) {
    for (int k = 0; k < 4; ++k)
        b[pos + k] = static_cast<uint8_t>(v >> (8 * k));
}

// A block that differs from a fresh one in many places.
std::unique_ptr<GameState> SampleState(int seed) {
    std::unique_ptr<GameState> s(new GameState);
    ResetGameStateBlock(*s);
    std::strcpy(s->scriptName, "start.bin");
    std::strcpy(s->messageText, "hello");
    for (int i = 0; i < GS_VARS; ++i)
        s->vars[i] = i * seed;
    s->month = 4;
    s->day = 9;
    s->event = -1;
    s->objects[3].flags = 1;
    std::strcpy(s->objects[3].name, "pic.png");
    return s;
}

std::unique_ptr<SaveHeader> SampleHeader() {
    std::unique_ptr<SaveHeader> h(new SaveHeader);
    ClearSaveHeader(*h);
    h->saveSpeaker = 1;
    std::strcpy(h->summary, "summary");
    for (int y = 0; y < SAVE_THUMB_HEIGHT; ++y)
        for (int x = 0; x < SAVE_THUMB_WIDTH; ++x)
            h->thumbnail[y][x] = (x * 7 + y) & 0xFFFFFF;
    return h;
}

std::vector<uint8_t> SampleFile(int snapshots) {
    std::unique_ptr<SaveHeader> h = SampleHeader();
    std::unique_ptr<GameState> s = SampleState(3);
    std::vector<std::unique_ptr<GameState>> snaps;
    const GameState* list[SAVE_SNAPSHOT_MAX] = {};
    for (int i = 0; i < snapshots; ++i) {
        snaps.push_back(SampleState(10 + i));
        list[i] = snaps.back().get();
    }
    std::vector<uint8_t> out;
    EXPECT_EQ(EncodeSave(*h, *s, list, snapshots, out), 1);
    return out;
}

// The offsets where the sections of a file begin: the words, the header, each packed size, the
// snapshot count, the end.
std::vector<size_t> Boundaries(const std::vector<uint8_t>& b) {
    std::vector<size_t> out = {0, 4, 8, SAVE_STATE_OFFSET};
    size_t pos = SAVE_STATE_OFFSET;
    pos += 4 + WordAt(b, pos);
    out.push_back(pos);
    uint32_t count = WordAt(b, pos);
    pos += 4;
    out.push_back(pos);
    for (uint32_t i = 0; i < count; ++i) {
        pos += 4 + WordAt(b, pos);
        out.push_back(pos);
    }
    return out;
}

TEST(SaveLayout, FileHoldsWordsHeaderPackedStateAndSnapshots) {
    EXPECT_EQ(sizeof(SaveHeader), 53368u);
    char path[32];
    ASSERT_TRUE(SavePath(3, path, sizeof path));
    EXPECT_STREQ(path, "Save\\Save004.dat");
    ASSERT_TRUE(SavePath(108, path, sizeof path));
    EXPECT_STREQ(path, "Save\\Save109.dat");
    EXPECT_FALSE(SavePath(109, path, sizeof path));
    EXPECT_FALSE(SavePath(-1, path, sizeof path));

    std::vector<uint8_t> file = SampleFile(2);
    EXPECT_EQ(WordAt(file, 0), 100u);
    EXPECT_EQ(WordAt(file, 4), 390916u);
    std::unique_ptr<SaveHeader> header = SampleHeader();
    EXPECT_EQ(std::memcmp(file.data() + 8, header.get(), sizeof *header), 0);
    // The state is found at byte 53,376: its packed size, then its Huffman code.
    uint32_t packed = WordAt(file, 53376);
    std::unique_ptr<GameState> state(new GameState);
    CHuffman huffman;
    huffman.Decode(reinterpret_cast<uint8_t*>(state.get()), GAME_STATE_SIZE, file.data() + 53380, packed);
    EXPECT_EQ(std::memcmp(state.get(), SampleState(3).get(), GAME_STATE_SIZE), 0);
    EXPECT_EQ(WordAt(file, 53380 + packed), 2u);
}

TEST(SaveLayout, WrittenReadAndWrittenAgainIsByteIdentical) {
    for (int snapshots = 0; snapshots <= SAVE_SNAPSHOT_MAX; ++snapshots) {
        SCOPED_TRACE(snapshots);
        std::vector<uint8_t> file = SampleFile(snapshots);
        std::unique_ptr<SaveContents> contents(new SaveContents);
        ASSERT_EQ(DecodeSave(file.data(), file.size(), *contents), 1);
        ASSERT_EQ(contents->snapshotCount, snapshots);
        const GameState* list[SAVE_SNAPSHOT_MAX] = {};
        for (int i = 0; i < snapshots; ++i)
            list[i] = &contents->snapshots[i];
        std::vector<uint8_t> again;
        ASSERT_EQ(EncodeSave(contents->header, contents->state, list, snapshots, again), 1);
        EXPECT_TRUE(again == file);
    }
}

TEST(SaveLayout, DamagedFilesAreRefused) {
    std::vector<uint8_t> file = SampleFile(3);
    std::unique_ptr<SaveContents> contents(new SaveContents);
    ASSERT_EQ(DecodeSave(file.data(), file.size(), *contents), 1);

    // Cut at every section boundary and one byte on either side of it.
    for (size_t boundary : Boundaries(file)) {
        for (long delta : {-1L, 0L, 1L}) {
            long cut = static_cast<long>(boundary) + delta;
            if (cut < 0 || static_cast<size_t>(cut) >= file.size()) continue;
            SCOPED_TRACE(cut);
            EXPECT_EQ(DecodeSave(file.data(), static_cast<size_t>(cut), *contents), 0);
        }
    }
    struct Case {
        const char* what;
        size_t at;  // 0: the snapshot count
        uint32_t value;
    };
    const size_t count = Boundaries(file)[4];
    const Case cases[] = {
        {"version", 0, 101},
        {"body size", 4, 390915},
        {"state size zero", SAVE_STATE_OFFSET, 0},
        {"state size past the end", SAVE_STATE_OFFSET, 0xFFFFFFF0u},
        {"state size short", SAVE_STATE_OFFSET, 40},
        {"snapshot count 4", count, 4},
        {"huge snapshot count", count, 0xFFFFFFFFu},
        {"snapshot size past the end", count + 4, 0x7FFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = file;
        PutWordAt(bad, c.at, c.value);
        EXPECT_EQ(DecodeSave(bad.data(), bad.size(), *contents), 0);
    }
    // A whole file whose header marks the slot empty: the slot lists as empty, so it does not load.
    for (int32_t speaker : {-1, -2, INT32_MIN}) {
        SCOPED_TRACE(speaker);
        std::unique_ptr<SaveHeader> empty = SampleHeader();
        empty->saveSpeaker = speaker;
        std::unique_ptr<GameState> state = SampleState(3);
        std::vector<uint8_t> out;
        ASSERT_EQ(EncodeSave(*empty, *state, nullptr, 0, out), 1);
        EXPECT_EQ(DecodeSave(out.data(), out.size(), *contents), 0);
    }
    // Garbage after the last snapshot, and a state whose texts are not terminated.
    std::vector<uint8_t> longer = file;
    longer.push_back(0);
    EXPECT_EQ(DecodeSave(longer.data(), longer.size(), *contents), 0);
    std::unique_ptr<GameState> unterminated = SampleState(1);
    std::memset(unterminated->scriptName, 'a', sizeof unterminated->scriptName);
    std::vector<uint8_t> out;
    ASSERT_EQ(EncodeSave(*SampleHeader(), *unterminated, nullptr, 0, out), 1);
    EXPECT_EQ(DecodeSave(out.data(), out.size(), *contents), 0);
    // Garbage throughout.
    std::vector<uint8_t> noise(file.size());
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<uint8_t>(i * 131 + 7);
    EXPECT_EQ(DecodeSave(noise.data(), noise.size(), *contents), 0);
}

TEST_F(SaveFolderTest, TornOrShortFilesListAsEmpty) {
    std::vector<uint8_t> file = SampleFile(1);
    std::string whole(file.begin(), file.end());
    ASSERT_TRUE(testsupport::WriteFile(SaveFile(1), whole));
    std::unique_ptr<SaveHeader> header(new SaveHeader);
    ASSERT_EQ(ReadSaveHeader(0, *header), 1);
    EXPECT_EQ(header->saveSpeaker, 1);
    EXPECT_STREQ(header->summary, "summary");
    ASSERT_NE(ReadSave(0), nullptr);

    // Reading a save, whole or damaged, leaves the running game's block alone.
    std::strcpy(g_gameState.scriptName, "running.bin");
    std::unique_ptr<GameState> running(new GameState(g_gameState));
    std::vector<size_t> cuts = Boundaries(file);
    cuts.push_back(file.size() - 1);
    cuts.push_back(SAVE_STATE_OFFSET + 100);
    for (size_t cut : cuts) {
        if (cut >= file.size()) continue;
        SCOPED_TRACE(cut);
        ASSERT_TRUE(testsupport::WriteFile(SaveFile(1), whole.substr(0, cut)));
        EXPECT_EQ(ReadSaveHeader(0, *header), 0);
        EXPECT_EQ(ReadSave(0), nullptr);
        g_saveHeaders[0].saveSpeaker = 5;
        ReadSaveHeaders();
        EXPECT_TRUE(SaveSlotEmpty(g_saveHeaders[0]));
    }
    // A whole file with bytes after its last section (a zero, a word that could be a size, a second
    // copy of the file) is not a file this program wrote: it lists as empty too.
    for (const std::string& tail : {std::string(1, '\0'), std::string("\x04\0\0\0", 4), whole}) {
        SCOPED_TRACE(tail.size());
        ASSERT_TRUE(testsupport::WriteFile(SaveFile(1), whole + tail));
        EXPECT_EQ(ReadSaveHeader(0, *header), 0);
        EXPECT_EQ(ReadSave(0), nullptr);
        g_saveHeaders[0].saveSpeaker = 5;
        ReadSaveHeaders();
        EXPECT_TRUE(SaveSlotEmpty(g_saveHeaders[0]));
    }
    EXPECT_EQ(std::memcmp(running.get(), &g_gameState, sizeof g_gameState), 0);
    // A missing file and one of another version read as empty too.
    ASSERT_TRUE(platform::RemoveFile(SaveFile(1)));
    EXPECT_EQ(ReadSaveHeader(0, *header), 0);
    std::string other = whole;
    other[0] = 99;
    ASSERT_TRUE(testsupport::WriteFile(SaveFile(1), other));
    EXPECT_EQ(ReadSaveHeader(0, *header), 0);
    // A whole file whose header marks the slot empty is empty for the list and for the load alike.
    std::unique_ptr<SaveHeader> empty = SampleHeader();
    empty->saveSpeaker = -1;
    std::vector<uint8_t> bytes;
    ASSERT_EQ(EncodeSave(*empty, *SampleState(3), nullptr, 0, bytes), 1);
    ASSERT_TRUE(testsupport::WriteFile(SaveFile(1), std::string(bytes.begin(), bytes.end())));
    EXPECT_EQ(ReadSaveHeader(0, *header), 0);
    EXPECT_EQ(ReadSave(0), nullptr);
}

TEST(SaveThumbnail, AveragesWholeBlocksAndNeverReadsPastTheScene) {
    struct Case {
        int width, height, columns, rows;
    };
    // Sides that are not multiples of 6, scenes larger and smaller than the thumbnail.
    const Case cases[] = {{800, 600, 133, 100}, {803, 605, 133, 100}, {1024, 768, 133, 100},
                          {65, 31, 10, 5},      {5, 5, 0, 0},         {640, 481, 106, 80}};
    std::unique_ptr<SaveHeader> header(new SaveHeader);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // Exactly the scene's pixels, so that a read below or beside it is caught by the sanitizer.
        std::vector<uint32_t> pixels(static_cast<size_t>(c.width) * c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                pixels[static_cast<size_t>(y) * c.width + x] = 0xFF000000u | (x % 6 == 0 ? 0x240000u : 0) |
                                                               static_cast<uint32_t>((y / 6) & 0xFF) << 8 |
                                                               36;
        std::memset(header.get(), 0x55, sizeof *header);
        MakeThumbnail(*header, pixels.data(), c.width, c.height, c.width);
        for (int y = 0; y < SAVE_THUMB_HEIGHT; ++y) {
            for (int x = 0; x < SAVE_THUMB_WIDTH; ++x) {
                int32_t expect = x < c.columns && y < c.rows ? (0x06 << 16 | ((y & 0xFF) << 8) | 36) : 0;
                ASSERT_EQ(header->thumbnail[y][x], expect) << x << "," << y;
            }
        }
    }
}

// A scene of random pixels in rows longer than the scene (a locked surface's pitch), the padding bright
// and the alpha random: each thumbnail pixel is its block's exact mean per channel, rounded down, and
// nothing of the padding or the alpha reaches it.
TEST(SaveThumbnail, EachPixelIsTheExactMeanOfItsBlockOfARandomScene) {
    const int width = 800, height = 600, pitch = 811;
    std::mt19937 random(20261218);
    std::vector<uint32_t> pixels(static_cast<size_t>(pitch) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < pitch; ++x)
            pixels[static_cast<size_t>(y) * pitch + x] =
                x < width ? static_cast<uint32_t>(random()) : 0xFFFFFFFFu;
    std::unique_ptr<SaveHeader> header(new SaveHeader);
    MakeThumbnail(*header, pixels.data(), width, height, pitch);
    for (int ty = 0; ty < SAVE_THUMB_HEIGHT; ++ty) {
        for (int tx = 0; tx < SAVE_THUMB_WIDTH; ++tx) {
            int sum[3] = {};
            for (int y = ty * 6; y < ty * 6 + 6; ++y) {
                for (int x = tx * 6; x < tx * 6 + 6; ++x) {
                    const uint32_t p = pixels[static_cast<size_t>(y) * pitch + x];
                    sum[0] += static_cast<int>(p >> 16 & 0xFF);
                    sum[1] += static_cast<int>(p >> 8 & 0xFF);
                    sum[2] += static_cast<int>(p & 0xFF);
                }
            }
            const int32_t mean = sum[0] / 36 << 16 | sum[1] / 36 << 8 | sum[2] / 36;
            ASSERT_EQ(header->thumbnail[ty][tx], mean) << tx << "," << ty;
        }
    }
}

TEST_F(SaveFolderTest, SummaryFromMessageChoicesOrTitle) {
    const Edition& e = GetEdition();
    std::unique_ptr<GameState> s(new GameState);
    ResetGameStateBlock(*s);
    std::unique_ptr<SaveHeader> h(new SaveHeader);

    // A message: its text, cut to 127 bytes on a character boundary; its speaker.
    std::string message(126, 'a');
    message += "\x82\xa0";  // a double-byte character across the 127th byte
    s->speaker = 1;
    MakeSummary(*h, *s, message.c_str(), false);
    EXPECT_EQ(std::string(h->summary), std::string(126, 'a'));
    EXPECT_EQ(h->saveSpeaker, 1);

    // A speaker outside the characters gives the default speaker's colour, never an empty slot.
    for (int speaker : {-1, 4, 1000000}) {
        s->speaker = speaker;
        MakeSummary(*h, *s, "x", false);
        EXPECT_EQ(h->saveSpeaker, 2) << speaker;
    }
    g_system.defaultSpeaker = -7;
    MakeSummary(*h, *s, "x", false);
    EXPECT_EQ(h->saveSpeaker, 0);
    g_system.defaultSpeaker = 2;

    // The choice menu: each text in brackets, at most 44 bytes, on a character boundary.
    s->speaker = 1;
    std::strcpy(s->choiceTexts[0], "A");
    std::strcpy(s->choiceTexts[2], "B");
    MakeSummary(*h, *s, nullptr, true);
    std::string open = e.Char(CHAR_LENTICULAR_OPEN), close = e.Char(CHAR_LENTICULAR_CLOSE);
    EXPECT_EQ(std::string(h->summary), open + "A" + close + open + "B" + close);
    EXPECT_EQ(h->saveSpeaker, 2);
    std::strcpy(s->choiceTexts[0], std::string(41, 'c').c_str());
    MakeSummary(*h, *s, nullptr, true);
    // 【 (2) + 41 + 】 would end at 45: the closing bracket does not fit whole and is left out.
    EXPECT_EQ(std::string(h->summary), open + std::string(41, 'c'));

    // Neither: the save title.
    std::strcpy(s->saveTitle, "chapter");
    MakeSummary(*h, *s, nullptr, false);
    EXPECT_STREQ(h->summary, "chapter");
    EXPECT_EQ(h->saveSpeaker, 2);
}

}  // namespace
