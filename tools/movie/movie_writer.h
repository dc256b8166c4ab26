#pragma once
// Writes small movies: MPEG-1 (or MPEG-2) video and MP2 sound in an MPEG program stream (.mpg), the pictures
// and the tone drawn by the caller or by the defaults below.

#include <cstdint>
#include <functional>
#include <string>

namespace movie {

struct MovieSpec {
    int width = 64;
    int height = 48;
    int fps = 25;
    int frames = 25;  // one second at 25 frames a second
    // 0xRRGGBB of pixel (x, y) of frame n; the default is a flat grey of 8 × n.
    std::function<uint32_t(int n, int x, int y)> pixel;
    bool audio = true;
    int toneHz = 440;       // a sine at this pitch, 0 for silence
    int amplitude = 16000;  // of the sine, of 32767
    int sampleRate = 44100;
    bool mpeg2 = false;   // MPEG-2 pictures instead of MPEG-1
    int soundMs = -1;     // the sound's length, -1 for as long as the pictures
    int monoFromMs = -1;  // from here on the sound is mono, a second MP2 stream joined onto the first
                          // (0: mono throughout); -1 keeps it stereo
    int rateFromMs = -1;  // from here on (-1: never) the sound is at laterRate, a second stream joined on;
                          // with monoFromMs above 0, at the same time
    int laterRate = 48000;
};

// The grey level of frame n in the default pictures.
inline int DefaultGrey(int n) {
    return (16 + n * 8) & 0xFF;
}

bool WriteMpeg(const std::string& path, const MovieSpec& spec, std::string* error);

}  // namespace movie
