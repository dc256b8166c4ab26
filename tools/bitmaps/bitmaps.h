#pragma once
// Pictures made by the project itself: the program's bitmap resources (drawn here, stored as BMP files
// in resources/bitmaps and compiled into the program from there) and small valid files of every
// picture format, the seeds of the readers' fuzz targets (and the drawing-geometry target's seeds).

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

}  // namespace bitmaps
