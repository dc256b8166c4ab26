// configtool: the start-up settings of a game, written before the player starts: whether it draws
// through the accelerated back-end (OpenGL) or in software, and whether it starts full screen. Where
// the game's "Save/Config.dat" holds the player's settings, only these two change in it and everything
// else it keeps (the other settings, the gallery, music and scene records, the flags) stays as it is.
// Otherwise it writes a file of device settings only, which the player takes at its next start (its
// other settings start from their defaults) and then writes back whole; a file that does not read is
// kept beside it as "Config.dat.bad" first.
//   configtool GAME_FOLDER software|accelerated [fullscreen]
// Errors give one line on stderr and exit status 1; the file is written whole or not at all.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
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

uint32_t ReadLe32(const std::vector<uint8_t>& in, size_t at) {
    return uint32_t(in[at]) | uint32_t(in[at + 1]) << 8 | uint32_t(in[at + 2]) << 16 |
           uint32_t(in[at + 3]) << 24;
}

enum FileKind { FILE_DAMAGED, FILE_DEVICE_ONLY, FILE_PLAYER };

// What a file holds: version, then the settings block's size, packed size and packed bytes, either as
// the device settings alone or as the first of the player's sections, which begin again at rest.
FileKind ReadSettings(const std::vector<uint8_t>& file, ConfigBlock* block, size_t* rest) {
    if (file.size() < 12 || ReadLe32(file, 0) != CONFIG_VERSION || ReadLe32(file, 4) != sizeof *block)
        return FILE_DAMAGED;
    const uint32_t packed = ReadLe32(file, 8);
    if (packed == 0 || packed > file.size() - 12) return FILE_DAMAGED;
    CHuffman huffman;
    huffman.Decode(reinterpret_cast<uint8_t*>(block), sizeof *block, file.data() + 12, packed);
    if (huffman.RanPastInput()) return FILE_DAMAGED;
    *rest = 12 + size_t(packed);
    return block->deviceOnly ? FILE_DEVICE_ONLY : FILE_PLAYER;
}

bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temporary = path + ".new";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = std::fflush(file) == 0 && written;
    written = fsync(fileno(file)) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) return Fail("usage: configtool GAME_FOLDER software|accelerated [fullscreen]");
    const std::string drawing = argv[2];
    if (drawing != "software" && drawing != "accelerated") return Fail("drawing is software or accelerated");
    if (argc == 4 && std::strcmp(argv[3], "fullscreen") != 0) return Fail("the last word can be fullscreen");

    const std::string folder = std::string(argv[1]) + "/Save";
    const std::string path = folder + "/Config.dat";
    std::vector<uint8_t> old;
    bool exists = false;
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            exists = true;
            old.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }

    ConfigBlock block;
    std::memset(&block, 0, sizeof block);
    size_t rest = 0;
    const FileKind kind = exists ? ReadSettings(old, &block, &rest) : FILE_DEVICE_ONLY;
    const bool player = kind == FILE_PLAYER;
    if (!player) {
        if (kind == FILE_DAMAGED) {
            const std::string bad = path + ".bad";
            if (!WriteWhole(bad, old)) return Fail("cannot keep " + path + " as " + bad);
            std::fprintf(stderr, "configtool: %s does not read; kept as %s\n", path.c_str(), bad.c_str());
        }
        std::memset(&block, 0, sizeof block);
        block.deviceOnly = 1;
        block.firstController = 1;
    }
    block.useDirect3D = drawing == "accelerated" ? 1 : 0;
    block.fullScreen = argc == 4 ? 1 : 0;

    // The version, then the settings block: its size, its packed size and the packed bytes; then what
    // followed it in the player's file, unchanged.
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
    if (player) out.insert(out.end(), old.begin() + static_cast<std::ptrdiff_t>(rest), old.end());

    mkdir(folder.c_str(), 0777);
    if (!WriteWhole(path, out)) return Fail("cannot write " + path);
    return 0;
}
