// gamedata build GAME.json OUTDIR | gamedata dump OUTDIR [CODEPAGE]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/game_data/gamedata_tool.h"

// Picks the command by its word and argument count and passes it to gamedata::Build or
// gamedata::Dump. Both share one error string: a failed command falls through to the common report
// and status 1, while unfitting arguments print the usage and give status 2.
int main(int argc, char** argv) {
    std::string error;
    if (argc == 4 && std::strcmp(argv[1], "build") == 0) {
        if (gamedata::Build(argv[2], argv[3], error)) return 0;
    } else if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "dump") == 0) {
        std::string json;
        int codePage = argc == 4 ? std::atoi(argv[3]) : 932;
        if (gamedata::Dump(argv[2], codePage, json, error)) {
            std::fwrite(json.data(), 1, json.size(), stdout);
            return 0;
        }
    } else {
        std::fprintf(stderr,
                     "usage: gamedata build GAME.json OUTDIR\n       gamedata dump OUTDIR [932|936]\n");
        return 2;
    }
    std::fprintf(stderr, "gamedata: %s\n", error.c_str());
    return 1;
}
