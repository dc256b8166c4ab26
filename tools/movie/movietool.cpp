// movietool OUT.mpg [WIDTH HEIGHT SECONDS]: a test movie of MPEG-1 video (a grey ramp with a moving
// bar) and an MP2 tone.
#include <cstdio>
#include <cstdlib>

#include "tools/movie/movie_writer.h"

// Fills a MovieSpec from the arguments, gives it a callback that draws the pictures, and hands it
// to WriteMpeg. Without a size, the defaults of MovieSpec stand. Bad arguments give status 2, a
// failed write 1.
int main(int argc, char** argv) {
    if (argc != 2 && argc != 5) {
        std::fprintf(stderr, "usage: movietool OUT.mpg [WIDTH HEIGHT SECONDS]\n");
        return 2;
    }
    movie::MovieSpec spec;
    if (argc == 5) {
        // Clearing the low bit makes the size even, 641 to 640, to suit the half-size chroma
        // planes.
        spec.width = std::atoi(argv[2]) & ~1;
        spec.height = std::atoi(argv[3]) & ~1;
        spec.frames = std::atoi(argv[4]) * spec.fps;
        if (spec.width < 16 || spec.height < 16 || spec.width > 1920 || spec.height > 1080 ||
            spec.frames <= 0 || spec.frames > 25 * 600) {
            std::fprintf(stderr, "movietool: size or length out of range\n");
            return 2;
        }
    }
    const int w = spec.width;
    spec.pixel = [w](int n, int x, int y) -> uint32_t {
        // The bar moves 4 pixels a frame and wraps: at width 64 it is 8 wide and restarts at frame
        // 16.
        const int bar = (n * 4) % w;
        if (x >= bar && x < bar + w / 8) return 0xE0C040u;
        const int g = (y * 255 / 480 + n) & 0xFF;
        return uint32_t(g / 2) << 16 | uint32_t(g / 2) << 8 | uint32_t(g);
    };
    std::string error;
    if (!movie::WriteMpeg(argv[1], spec, &error)) {
        std::fprintf(stderr, "movietool: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
