// soundtool: sounds for the tests and the demo.
//   soundtool tone OUT.wav KIND HZ MS [RATE CHANNELS]   a tone as 16-bit PCM WAV (KIND sine, square, chime)
//   soundtool tune OUT.ogg NOTE_MS HZ...                 a tune of chimes (0 a rest), 44.1 kHz stereo Vorbis
//   soundtool tune-wav OUT.wav NOTE_MS HZ...             the same as 16-bit PCM WAV at 22,050 Hz mono
//   soundtool voice OUT.wav SYLLABLE_MS HZ...             a voice of syllables at those pitches, MS-ADPCM
//                                                         WAV at 22,050 Hz mono

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/sound/sound_writer.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: soundtool tone OUT.wav KIND HZ MS [RATE CHANNELS]\n"
                 "       soundtool tune OUT.ogg NOTE_MS HZ...\n"
                 "       soundtool tune-wav OUT.wav NOTE_MS HZ...\n"
                 "       soundtool voice OUT.wav SYLLABLE_MS HZ...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string command = argv[1];
    const std::string out = argv[2];
    std::vector<uint8_t> bytes;
    if (command == "tone" && argc >= 6) {
        int rate = argc >= 7 ? std::atoi(argv[6]) : 22050;
        int channels = argc >= 8 ? std::atoi(argv[7]) : 1;
        if (rate <= 0 || (channels != 1 && channels != 2)) return Usage();
        bytes = sound::EncodeWav(
            sound::Tone(argv[3], std::atof(argv[4]), std::atoi(argv[5]), 12000, rate, channels));
    } else if ((command == "tune" || command == "tune-wav") && argc >= 5) {
        std::vector<double> notes;
        for (int i = 4; i < argc; ++i)
            notes.push_back(std::atof(argv[i]));
        const bool ogg = command == "tune";
        sound::Pcm pcm = sound::Tune(notes, std::atoi(argv[3]), 10000, ogg ? 44100 : 22050, ogg ? 2 : 1);
        bytes = ogg ? sound::EncodeOgg(pcm) : sound::EncodeWav(pcm);
    } else if (command == "voice" && argc >= 5) {
        std::vector<double> pitches;
        for (int i = 4; i < argc; ++i)
            pitches.push_back(std::atof(argv[i]));
        const int ms = std::atoi(argv[3]);
        if (ms <= 0) return Usage();
        bytes = sound::EncodeAdpcmWav(sound::Voice(pitches, ms, 12000, 22050));
    } else {
        return Usage();
    }
    if (bytes.empty() || !sound::WriteBytes(out, bytes)) {
        std::fprintf(stderr, "soundtool: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
