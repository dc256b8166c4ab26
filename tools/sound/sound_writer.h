#pragma once
// Sounds made by the project for its tests and its demo: synthesised tones written as RIFF PCM or
// MS-ADPCM WAV, or encoded as Ogg Vorbis.

#include <cstdint>
#include <string>
#include <vector>

namespace sound {

// 16-bit samples, interleaved when stereo.
struct Pcm {
    int channels = 1;
    int rate = 22050;
    std::vector<int16_t> samples;
};

// A tone of frequency Hz for milliseconds at amplitude (0..32767), with short fades at both ends so
// that it starts and stops without a click; kind "sine", "square" or "chime" (a sine dying away).
Pcm Tone(const std::string& kind, double frequency, int milliseconds, int amplitude, int rate, int channels);
// A short tune: notes (Hz, 0 a rest) of noteMs each, as a chime per note.
Pcm Tune(const std::vector<double>& notes, int noteMs, int amplitude, int rate, int channels);

// A synthesised voice, mono: one voiced syllable of syllableMs at each pitch (Hz), gliding to the next.
Pcm Voice(const std::vector<double>& syllables, int syllableMs, int amplitude, int rate);

// RIFF WAVE with 16-bit PCM data (or 8-bit when bits is 8).
std::vector<uint8_t> EncodeWav(const Pcm& pcm, int bits = 16);
// RIFF WAVE with Microsoft ADPCM data in blocks of blockAlign bytes (the standard coefficients, a
// "fact" chunk with the frame count); the last block is filled up with silence. Empty when the
// channels or the block size cannot be coded.
std::vector<uint8_t> EncodeAdpcmWav(const Pcm& pcm, int blockAlign = 512);
// Ogg Vorbis at the quality (-0.1 .. 1.0); empty on failure.
std::vector<uint8_t> EncodeOgg(const Pcm& pcm, float quality = 0.3f);

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace sound
