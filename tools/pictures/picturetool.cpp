// picturetool: pictures and masks drawn by formula (tools/pictures/pictures.h has the styles).
//   picturetool picture STYLE WIDTH HEIGHT OUT.png|OUT.bmp
//   picturetool mask STYLE WIDTH HEIGHT OUT.fil
// A BMP drops the alpha (the game reads pure black as transparent); a PNG keeps it. Errors give one
// line on stderr and exit status 1.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/file.h"
#include "tools/pictures/pictures.h"

namespace {

int Usage() {
    std::fprintf(
        stderr,
        "usage: picturetool picture STYLE WIDTH HEIGHT OUT.png|OUT.bmp | mask STYLE WIDTH HEIGHT OUT.fil\n");
    return 1;
}

int Error(const std::string& reason) {
    std::fprintf(stderr, "picturetool: %s\n", reason.c_str());
    return 1;
}

bool Number(const char* text, int* out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < 1 || v > 4096) return false;
    *out = int(v);
    return true;
}

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    platform::File file;
    if (!file.OpenWrite(path) || file.Write(bytes.data(), bytes.size()) != int64_t(bytes.size()))
        return false;
    file.Close();
    return true;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) return Usage();
    const std::string command = argv[1], style = argv[2], out = argv[5];
    int w = 0, h = 0;
    if (!Number(argv[3], &w) || !Number(argv[4], &h)) return Usage();
    std::vector<uint8_t> bytes;
    if (command == "picture") {
        ani::Picture picture;
        if (!pictures::DrawPicture(style, w, h, picture)) return Error("unknown picture style " + style);
        if (EndsWith(out, ".bmp")) {
            bytes = ani::EncodeBmp(picture);
        } else {
            std::string error;
            if (!ani::EncodePng(picture, bytes, &error)) return Error(error);
        }
    } else if (command == "mask") {
        if (!pictures::DrawMask(style, w, h, bytes)) return Error("unknown mask style " + style);
    } else {
        return Usage();
    }
    if (!Write(out, bytes)) return Error("cannot write " + out);
    return 0;
}
