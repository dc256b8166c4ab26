// configtool: the start-up settings of a game, written before the player starts: whether it draws
// through the accelerated back-end (OpenGL) or in software, and whether it starts full screen. It writes
// "Save/Config.dat" of the game's folder as a file of device settings only, which the player takes at
// its next start (its other settings start from their defaults) and then writes back whole.
//   configtool GAME_FOLDER software|accelerated [fullscreen]
// Errors give one line on stderr and exit status 1.

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/file/huffman.h"
#include "game/data/config.h"

namespace {

int Fail(const std::string& reason) {
    std::fprintf(stderr, "configtool: %s\n", reason.c_str());
    return 1;
}

void AppendLe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) return Fail("usage: configtool GAME_FOLDER software|accelerated [fullscreen]");
    const std::string drawing = argv[2];
    if (drawing != "software" && drawing != "accelerated") return Fail("drawing is software or accelerated");
    if (argc == 4 && std::strcmp(argv[3], "fullscreen") != 0) return Fail("the last word can be fullscreen");

    ConfigBlock block;
    std::memset(&block, 0, sizeof block);
    block.deviceOnly = 1;
    block.useDirect3D = drawing == "accelerated" ? 1 : 0;
    block.fullScreen = argc == 4 ? 1 : 0;
    block.firstController = 1;

    // The version, then the settings block alone: its size, its packed size and the packed bytes.
    std::vector<uint8_t> out;
    AppendLe32(out, CONFIG_VERSION);
    CHuffman huffman;
    std::vector<uint8_t> packed(CHuffman::EncodeCapacity(sizeof block));
    const uint32_t size = huffman.Encode(packed.data(), static_cast<uint32_t>(packed.size()),
                                         reinterpret_cast<const uint8_t*>(&block), sizeof block);
    if (size == 0 || size > packed.size()) return Fail("the settings do not code");
    AppendLe32(out, sizeof block);
    AppendLe32(out, size);
    out.insert(out.end(), packed.begin(), packed.begin() + size);

    const std::string folder = std::string(argv[1]) + "/Save";
    mkdir(folder.c_str(), 0777);
    const std::string path = folder + "/Config.dat";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return Fail("cannot write " + path);
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    if (std::fclose(file) != 0 || !written) return Fail("cannot write " + path);
    return 0;
}
