#pragma once
// A small game built by the game-data tool into a scratch folder that is the working directory while a
// test runs, as the program's folder is for the game.

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "game/data/game_data.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/window.h"
#include "tests/support/test_support.h"
#include "tools/game_data/gamedata_tool.h"

// The description of a small game: two pieces of music, two backgrounds, one standing picture, two
// characters with three font colours, one settings label, and an empty button list.
inline nlohmann::ordered_json SmallGame() {
    return nlohmann::ordered_json::parse(R"({
      "system": {"appName": "Zeral", "caption": "Zeral demo", "defaultFont": "IPA\u30b4\u30b7\u30c3\u30af",
                 "screenWidth": 800, "screenHeight": 600, "barSize": 24, "newYearWeekday": 2,
                 "firstScript": "start.bin"},
      "tables": {
        "BGM.dat": [{"file": "bgm01.ogg", "title": "\u306f\u3058\u307e\u308a", "loopPoint": -1, "volumePercent": 100},
                    {"file": "bgm02.ogg", "loopPoint": 1000}],
        "Visual.dat": [{"image": "bg01.png"}, {"image": "bg02.png", "overlay": "o.png", "overlayX": 5}],
        "Stand.dat": [{"character": 1, "ani": "st01.ani"}],
        "Char.dat": [{"name": "\u4f50\u85e4", "fontColorIndex": 0}, {"name": "\u7530\u4e2d", "fontColorIndex": 1}],
        "FontColor.dat": [{"name": "\u767d", "r": 16, "g": 16, "b": 16}, {"name": "\u9ed2"},
                          {"name": "\u9752", "b": 1}],
        "ConfigString.dat": [{"centreX": 100, "centreY": 50}],
        "Button.dat": []
      }
    })");
}

class GameFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldCwd_ = cwd;
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
        platform::SetBoxHook([this](const platform::BoxRequest& box) {
            boxes_.push_back(box.rawText);
            return platform::ANSWER_OK;
        });
    }
    void TearDown() override {
        FreeGameData();
        platform::SetBoxHook(nullptr);
        platform::SetCodePage(platform::kCodePage932);
        ASSERT_EQ(chdir(oldCwd_.c_str()), 0);
    }

    // Writes the members of a description into a folder of the game (default "Config").
    void WriteGame(const nlohmann::ordered_json& game, const std::string& folder = "Config") {
        gamedata::Members members;
        std::string error;
        ASSERT_TRUE(gamedata::BuildMembers(game.dump(), members, error)) << error;
        platform::MakeFolder(dir_.file(folder));
        for (const auto& m : members) {
            ASSERT_TRUE(testsupport::WriteFile(dir_.file(folder + "/" + m.first), m.second));
        }
    }
    void RemoveMember(const std::string& name, const std::string& folder = "Config") {
        platform::RemoveFile(dir_.file(folder + "/" + name));
    }
    int LoadGame(const nlohmann::ordered_json& game) {
        WriteGame(game);
        return LoadGameData();
    }

    testsupport::TempDir dir_;
    std::string oldCwd_;
    std::vector<std::string> boxes_;
};
