// bitmaptool resources FOLDER: writes the program's bitmap resources as BMP files (card.bmp...).
// bitmaptool seeds FOLDER: writes the fuzz seeds of the picture readers and of the drawing geometry, one
// sub-folder per target.

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/file.h"
#include "tools/bitmaps/bitmaps.h"

namespace {

// Exit status 2 tells a wrong command line from a picture or seed that could not be written, which
// ends with 1.
int Usage() {
    std::fprintf(stderr, "usage: bitmaptool resources FOLDER | bitmaptool seeds FOLDER\n");
    return 2;
}

// Stops at the first seed that fails and leaves the files already written in place. The folder
// comes first because the seeds go straight into it.
bool WriteSeeds(const std::string& folder, const std::vector<bitmaps::Seed>& seeds) {
    if (!platform::MakeFolder(folder)) return false;
    for (const bitmaps::Seed& seed : seeds) {
        // The encoders return no bytes when they refuse their input, so an empty seed is reported
        // as a failure instead of being stored as an empty file.
        if (seed.bytes.empty() ||
            !platform::WriteFileDurably(folder + "/" + seed.name, seed.bytes.data(), seed.bytes.size())) {
            std::fprintf(stderr, "bitmaptool: cannot write %s/%s\n", folder.c_str(), seed.name.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Usage();
    std::string folder = argv[2];
    if (std::strcmp(argv[1], "resources") == 0) {
        if (!platform::MakeFolder(folder)) return 1;
        for (const bitmaps::ResourcePicture& picture : bitmaps::ResourcePictures()) {
            // A new bitmap for each picture, so nothing carries over from the one drawn before.
            CBitmap bitmap;
            std::string path = folder + "/" + picture.file;
            if (!bitmaps::DrawResourcePicture(picture.id, bitmap) || !bitmap.SaveBmp(path.c_str())) {
                std::fprintf(stderr, "bitmaptool: cannot write %s\n", path.c_str());
                return 1;
            }
        }
        return 0;
    }
    if (std::strcmp(argv[1], "seeds") == 0) {
        // The chain stops at the first target that fails, and the folders after it are then not
        // written.
        bool ok = WriteSeeds(folder + "/fuzz_bitmap_bmp", bitmaps::BmpSeeds()) &&
                  WriteSeeds(folder + "/fuzz_bitmap_png", bitmaps::PngSeeds()) &&
                  WriteSeeds(folder + "/fuzz_bitmap_jpeg", bitmaps::JpegSeeds()) &&
                  WriteSeeds(folder + "/fuzz_bitmap_gif", bitmaps::GifSeeds()) &&
                  WriteSeeds(folder + "/fuzz_draw_geometry", bitmaps::GeometrySeeds());
        return ok ? 0 : 1;
    }
    return Usage();
}
