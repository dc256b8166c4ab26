#pragma once
// Pictures made by the project itself: the program's bitmap resources (drawn here, stored as BMP files
// in resources/bitmaps and compiled into the program from there) and small valid files of every
// picture format, the seeds of the readers' fuzz targets (and the drawing-geometry target's seeds).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/draw/bitmap.h"

namespace bitmaps {

struct ResourcePicture {
    int id;
    const char* file;  // its name in resources/bitmaps
};
// Every bitmap resource of the program.
const std::vector<ResourcePicture>& ResourcePictures();
// Draws resource id into the bitmap; 0 for an unknown id.
int DrawResourcePicture(int id, CBitmap& out);

// A small valid file of each format and flavour, by file name ("rgb.png", "progressive.jpg"...).
struct Seed {
    std::string name;
    std::string bytes;
};
std::vector<Seed> BmpSeeds();
std::vector<Seed> PngSeeds();
std::vector<Seed> JpegSeeds();
std::vector<Seed> GifSeeds();
// Blits, stretches, quadrilaterals, fills and lines in the drawing-geometry target's input layout.
std::vector<Seed> GeometrySeeds();

// Picture files written by each format's own library (libpng's simplified writer, libjpeg, giflib):
// the seeds above, and the pictures of the readers' tests.

// The bytes of a width x height image in libpng's simplified format (PNG_FORMAT_...).
size_t PngImageBytes(int width, int height, uint32_t format);
// A PNG of such an image; a colour-mapped format takes its 256 RGBA entries from colourmap. Empty
// when libpng refuses, or when pixels holds fewer than PngImageBytes.
std::string EncodePng(int width, int height, uint32_t format, const std::vector<uint8_t>& pixels,
                      const std::vector<uint8_t>& colourmap = {});
// A JPEG of rows of components bytes a pixel, top-down, in libjpeg's colour space (a J_COLOR_SPACE)
// at quality 1..100; empty when pixels holds fewer than width x height x components.
std::string EncodeJpeg(int width, int height, int components, int space, bool progressive, int quality,
                       const std::vector<uint8_t>& pixels);

struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlace = false;
    std::vector<uint32_t> localColours;  // 0xRRGGBB; empty: the global map
    int transparent = -1;                // the transparent index; -1: none
    std::vector<uint8_t> indices;        // top-down, whatever the order the file stores them in
};
// A GIF of the frames on a canvas of width x height with the global colours (0xRRGGBB; none: no global
// map); empty when giflib cannot start a file.
std::string EncodeGif(int width, int height, const std::vector<uint32_t>& globalColours,
                      const std::vector<GifFrame>& frames);

}  // namespace bitmaps
