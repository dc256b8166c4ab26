#pragma once
// What the game-data fuzz targets share: an edition of their own (the clang build has none), a scratch
// working folder with "Save\" for each input, boxes answered silently, and the members of a small game.

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/file/pack.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/window.h"
#include "tools/game_data/gamedata_tool.h"
#include "tools/pac/pac_writer.h"

const Edition& GetEdition() {
    static const Edition edition = [] {
        Edition e{};
        e.name = "fuzz";
        e.codePage = &platform::kCodePage932;
        e.iconvName = "CP932";
        for (const char*& name : e.updateArchives)
            name = "Update";
        return e;
    }();
    return edition;
}

namespace fuzzgame {

// The scratch folder of the run, made once with "Save\" in it (a host path).
inline const std::string& ScratchFolder() {
    static const std::string folder = [] {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/zeral-fuzz-game-XXXXXX";
        char* made = mkdtemp(&pattern[0]);
        if (!made) std::abort();
        std::string path = made;
        if (!platform::MakeFolder(path + "/Save")) std::abort();
        platform::SetBoxHook([](const platform::BoxRequest&) { return platform::ANSWER_OK; });
        return path;
    }();
    static const bool removed = std::atexit([] {
                                    std::error_code ec;
                                    std::filesystem::remove_all(folder, ec);
                                }) == 0;
    (void)removed;
    return folder;
}

// One input in the scratch folder: the game's files are relative to the working folder. libFuzzer reads
// its corpus and writes what it keeps between inputs, by the paths it was given (relative ones too),
// so each input goes back to the folder the run started in when it ends.
class InScratchFolder {
public:
    InScratchFolder() {
        static const std::string start = std::filesystem::current_path().string();
        m_start = &start;
        if (chdir(ScratchFolder().c_str()) != 0) std::abort();
    }
    ~InScratchFolder() {
        if (chdir(m_start->c_str()) != 0) std::abort();
    }
    InScratchFolder(const InScratchFolder&) = delete;
    InScratchFolder& operator=(const InScratchFolder&) = delete;

private:
    const std::string* m_start = nullptr;
};

// The members of a small game with every table.
inline gamedata::Members SmallGame() {
    static const char kGame[] = R"({
      "system": {"appName": "Fuzz", "defaultFont": "Gothic", "screenWidth": 640, "screenHeight": 480,
                 "voiceSwitchCount": 2, "bgmReserve": 2, "visualReserve": 1, "replayReserve": 1,
                 "eventReserve": 1},
      "tables": {
        "BGM.dat": [{"file": "a.ogg"}, {"file": "b.ogg"}],
        "CGMode.dat": [{"visual": [0, 1, -1]}],
        "MusicMode.dat": [{"bgm": 1}],
        "ReplayMode.dat": [{"visual": [0]}],
        "EventMode.dat": [{"event": 0}],
        "EventSheet.dat": [{"event": 0, "x": 10, "y": 20}],
        "Visual.dat": [{"image": "bg.png"}, {"image": "bg2.png"}],
        "Stand.dat": [{"character": 0, "ani": "s.ani"}],
        "Char.dat": [{"name": "A", "voiceSwitch": 0}, {"name": "B", "fontColorIndex": 1, "voiceSwitch": 1}],
        "FontColor.dat": [{"name": "white", "r": 16, "g": 16, "b": 16}, {"name": "red", "r": 16}],
        "SystemVoice.dat": [{"voiceChar": 1, "flag": 2}],
        "ConfigString.dat": [{"centreX": 1, "centreY": 2}],
        "Event.dat": [{"kind": 1, "title": "e"}],
        "EventGroup.dat": [{"values": [1, 2, 3]}],
        "Button.dat": [{"id": 93, "ani": "slider.ani", "cellHover": 128}]
      }
    })";
    gamedata::Members members;
    std::string error;
    if (!gamedata::BuildMembers(kGame, members, error)) std::abort();
    return members;
}

// Writes members as one archive and indexes it.
inline bool IndexMembers(const gamedata::Members& members, const std::string& archive, CPack& pack) {
    std::vector<pac::Member> list;
    for (const auto& m : members)
        list.push_back({m.first, std::vector<uint8_t>(m.second.begin(), m.second.end())});
    std::string error;
    std::vector<uint8_t> bytes;
    if (!pac::BuildArchive(list, pac::Options(), bytes, &error)) return false;
    // A plain write: the durable one would sync the disk on every run.
    FILE* out = std::fopen(archive.c_str(), "wb");
    if (!out) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (std::fclose(out) != 0 || !ok) return false;
    return pack.Init() && pack.AddArchive(archive.c_str());
}

// Loads the small game once (in the scratch folder).
inline void LoadSmallGame() {
    static bool done = [] {
        CPack pack;
        if (!IndexMembers(SmallGame(), "small.pac", pack) || !LoadGameDataFrom(&pack)) std::abort();
        return true;
    }();
    (void)done;
}

inline bool WriteWhole(const char* path, const uint8_t* data, size_t size) {
    FILE* out = std::fopen(path, "wb");
    if (!out) return false;
    bool ok = std::fwrite(data, 1, size, out) == size;
    return std::fclose(out) == 0 && ok;
}

}  // namespace fuzzgame
