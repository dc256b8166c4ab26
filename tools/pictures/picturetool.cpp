// picturetool: pictures and masks drawn by formula (tools/pictures/pictures.h has the styles).
//   picturetool picture STYLE WIDTH HEIGHT OUT.png|OUT.bmp [text FACE LANGUAGE SIZE RRGGBB X Y TEXT]
//   picturetool mask STYLE WIDTH HEIGHT OUT.fil
//   picturetool captions FILE LANGUAGE FOLDER
// "text" draws one line of UTF-8 text onto the picture with the player's fonts: the face as the game
// names it (e.g. "ＭＳ ゴシック") in a language ("ja", "zh-cn"), SIZE pixels high, centred on X with its
// top at Y, in the colour RRGGBB (hex). "captions" draws every picture of a file of pictures with
// words (tools/pictures/pictures.h has its lines) into the folder, their lines in the language.
// A BMP drops the alpha (the game reads pure black as transparent); a PNG keeps it. Errors give one
// line on stderr and exit status 1.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file.h"
#include "tools/pictures/pictures.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: picturetool picture STYLE WIDTH HEIGHT OUT.png|OUT.bmp [text FACE LANGUAGE SIZE "
                 "RRGGBB X Y TEXT]\n"
                 "       picturetool mask STYLE WIDTH HEIGHT OUT.fil\n"
                 "       picturetool captions FILE LANGUAGE FOLDER\n");
    return 1;
}

int Error(const std::string& reason) {
    std::fprintf(stderr, "picturetool: %s\n", reason.c_str());
    return 1;
}

bool Number(const char* text, int* out, long least = 1) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < least || v > 4096) return false;
    *out = int(v);
    return true;
}

bool Colour(const char* text, uint32_t* out) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 16);
    if (std::strlen(text) != 6 || *end || v > 0xFFFFFF) return false;
    *out = uint32_t(v);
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

// A picture in the format its name ends with: BMP (no alpha) or PNG.
bool Encode(const std::string& name, const ani::Picture& picture, std::vector<uint8_t>& bytes,
            std::string* error) {
    if (EndsWith(name, ".bmp")) {
        bytes = ani::EncodeBmp(picture);
        return true;
    }
    return ani::EncodePng(picture, bytes, error);
}

int Captions(const char* file, const char* language, const std::string& folder) {
    std::string source;
    platform::File in;
    if (!in.OpenRead(file)) return Error(std::string("cannot read ") + file);
    source.resize(size_t(in.Size()));
    if (in.Read(&source[0], source.size()) != int64_t(source.size()))
        return Error(std::string("cannot read ") + file);
    in.Close();
    std::vector<pictures::Captioned> list;
    std::string error;
    if (!pictures::ParseCaptioned(source, language, list, &error))
        return Error(std::string(file) + ": " + error);
    for (const pictures::Captioned& captioned : list) {
        ani::Picture picture;
        std::vector<uint8_t> bytes;
        if (!pictures::DrawCaptioned(captioned, picture, &error) ||
            !Encode(captioned.name, picture, bytes, &error))
            return Error(std::string(file) + ": " + error);
        if (!Write(folder + "/" + captioned.name, bytes))
            return Error("cannot write " + folder + "/" + captioned.name);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "captions") == 0) return Captions(argv[2], argv[3], argv[4]);
    if (argc != 6 && argc != 14) return Usage();
    const std::string command = argv[1], style = argv[2], out = argv[5];
    int w = 0, h = 0;
    if (!Number(argv[3], &w) || !Number(argv[4], &h)) return Usage();
    const bool withText = argc == 14;
    pictures::TextLine line;
    if (withText) {
        if (command != "picture" || std::strcmp(argv[6], "text") != 0) return Usage();
        line.faceName = argv[7];
        line.language = argv[8];
        line.text = argv[13];
        if (!Number(argv[9], &line.cellHeight) || !Colour(argv[10], &line.colour) ||
            !Number(argv[11], &line.centreX, 0) || !Number(argv[12], &line.top, 0))
            return Usage();
    }
    std::vector<uint8_t> bytes;
    if (command == "picture") {
        ani::Picture picture;
        if (!pictures::DrawPicture(style, w, h, picture)) return Error("unknown picture style " + style);
        std::string error;
        if (withText && !pictures::DrawText(line, picture, &error)) return Error(error);
        if (!Encode(out, picture, bytes, &error)) return Error(error);
    } else if (command == "mask") {
        if (!pictures::DrawMask(style, w, h, bytes)) return Error("unknown mask style " + style);
    } else {
        return Usage();
    }
    if (!Write(out, bytes)) return Error("cannot write " + out);
    return 0;
}
