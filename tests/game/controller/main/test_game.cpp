#include "tests/game/controller/main/test_game.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

#include "game/controller/main.h"
#include "game/script/decode.h"
#include "game/script/waits.h"
#include "platform/file.h"
#include "tools/ani/ani_writer.h"
#include "tools/game_data/gamedata_tool.h"
#include "tools/sound/sound_writer.h"

namespace gametest {

namespace {

// These tests run whole frames on the real clock and expect a short script to end within one: on a
// loaded machine under the sanitizers a frame's 10 ms of script time can run out first, so the budget
// is lifted here (its own tests set it on a fake clock).
[[maybe_unused]] const bool g_scriptTimeLifted = (g_scriptTimePerFrame = 60000, true);

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The system animations start-up loads, each one sprite of the shared sheet "SystemAnime.bmp".
bool AddSystemAnimes(const std::vector<std::string>& missing, std::vector<pac::Member>& out,
                     std::string* error) {
    ani::Anime anime;
    anime.sheet = "SystemAnime.bmp";
    anime.sprites.push_back(ani::Sprite{0, 0, 16, 16, 0, 0, 0});
    anime.animations.push_back({ani::Frame{0, 1}});
    std::vector<uint8_t> bytes;
    if (!ani::BuildAni(anime, ani::FAULT_NONE, bytes, error)) return false;
    out.push_back({anime.sheet, ani::EncodeBmp(ani::GridSheet(1, 1, 16, 16))});
    for (const char* name : g_systemAnimeNames) {
        if (std::find(missing.begin(), missing.end(), name) == missing.end()) out.push_back({name, bytes});
    }
    return true;
}

// The seven system sounds start-up loads: one short tone each.
void AddSystemSounds(const std::vector<std::string>& missing, std::vector<pac::Member>& out) {
    std::vector<uint8_t> tone = sound::EncodeWav(sound::Tone("sine", 880, 50, 8000, 22050, 1));
    for (const char* name :
         {"SystemSE_Cursor.wav", "SystemSE_Select.wav", "SystemSE_Cancel.wav", "SystemSE_Fail.wav",
          "SystemSE_Menu.wav", "SystemSE_Save.wav", "SystemSE_Start.wav"}) {
        if (std::find(missing.begin(), missing.end(), name) == missing.end()) out.push_back({name, tone});
    }
}

}  // namespace

std::string DefaultDescription() {
    return R"({
  "codepage": 932,
  "system": {
    "appName": "ZeralTest",
    "caption": "\u30c6\u30b9\u30c8\u30b2\u30fc\u30e0",
    "cdLabel": "ZERALTEST",
    "missingArchiveText": "\u30a2\u30fc\u30ab\u30a4\u30d6\u304c\u898b\u3064\u304b\u308a\u307e\u305b\u3093",
    "screenWidth": 640,
    "screenHeight": 480,
    "firstScript": "Start.bin",
    "firstEntry": 0,
    "titleScript": "Start.bin"
  },
  "tables": {
    "BGM.dat": [{"file": "Bgm01.ogg", "title": "Theme", "loopPoint": -1, "volumePercent": 100}],
    "Visual.dat": [{"image": "Bg01.bmp"}],
    "Stand.dat": [{}],
    "Char.dat": [{"name": "Hero"}],
    "FontColor.dat": [{"name": "White", "r": 16, "g": 16, "b": 16}],
    "ConfigString.dat": [{}],
    "Button.dat": []
  }
})";
}

std::string ScriptCalling(const std::vector<int>& calls) {
    std::string out;
    PutU32(out, static_cast<uint32_t>(calls.size() + 3));
    PutU32(out, OP_ENTRY), PutU32(out, 0);
    PutU32(out, OP_BLOCK), PutU32(out, 0);
    for (int id : calls)
        PutU32(out, OP_CALL), PutU32(out, static_cast<uint32_t>(id));
    PutU32(out, OP_END), PutU32(out, 0);
    PutU32(out, 0);
    return out;
}

TestGame::TestGame() {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) oldFolder_ = cwd;
}

TestGame::~TestGame() {
    if (!oldFolder_.empty()) platform::SetWorkingFolder(oldFolder_);
}

bool TestGame::WriteArchive(const std::string& name, const std::vector<pac::Member>& members,
                            std::string* error) {
    if (std::find(missing.begin(), missing.end(), name) != missing.end()) return true;
    return pac::WriteArchive(dir_.file(name + ".pac"), members, pac::Options(), error);
}

bool TestGame::Build(std::string* error) {
    gamedata::Members data;
    std::string reason;
    if (!gamedata::BuildMembers(description, data, reason)) {
        if (error) *error = reason;
        return false;
    }
    std::vector<pac::Member> config;
    for (const auto& member : data)
        config.push_back({member.first, Bytes(member.second)});
    std::vector<pac::Member> readme = {{"Readme.txt", Bytes("test\n")}};
    std::vector<pac::Member> system = readme;
    system.insert(system.end(), systemMembers.begin(), systemMembers.end());
    AddSystemSounds(missingMembers, system);
    // Named here rather than built inside the chain below, where a temporary made only on some of
    // its paths reads to the optimiser as a string that may be destroyed unmade.
    std::vector<pac::Member> script = {{"Start.bin", Bytes(firstScript)}};
    bool ok = AddSystemAnimes(missingMembers, system, error) && WriteArchive("Config", config, error) &&
              WriteArchive("Stand", readme, error) && WriteArchive("Face", readme, error) &&
              WriteArchive("System", system, error) && WriteArchive("Visual", readme, error) &&
              WriteArchive("Script", script, error);
    return ok && platform::SetWorkingFolder(dir_.path());
}

}  // namespace gametest
