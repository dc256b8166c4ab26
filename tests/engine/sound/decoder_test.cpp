// The decoders against independent references: SDL's own WAV loader and libvorbisfile, on real files;
// and damaged files made here.

#include <SDL.h>
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/file/file.h"
#include "engine/sound/wave_decode.h"
#include "tests/engine/sound/adpcm_reference.h"
#include "tests/engine/sound/riff.h"
#include "tests/support/test_support.h"

namespace {

using namespace soundtest;

// Gives the sample bytes in the file's own format, which SDL reports in spec. An empty result
// means the load failed, so callers assert that it is not empty before they compare.
std::vector<uint8_t> SdlDecode(const std::string& path, SDL_AudioSpec* spec) {
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), spec, &buffer, &length)) return {};
    // The samples are copied out because the buffer belongs to SDL and has to go back through
    // SDL_FreeWAV.
    std::vector<uint8_t> out(buffer, buffer + length);
    SDL_FreeWAV(buffer);
    return out;
}

// Gives the whole stream as interleaved 16-bit samples, with the stream's parameters and its
// length in sample frames. If the file does not open, the result is empty and info and frames are
// left as they were.
std::vector<uint8_t> VorbisDecode(const std::string& path, vorbis_info* info, ogg_int64_t* frames) {
    OggVorbis_File vf;
    std::vector<uint8_t> out;
    if (ov_fopen(path.c_str(), &vf) != 0) return out;
    *info = *ov_info(&vf, -1);
    *frames = ov_pcm_total(&vf, -1);
    char piece[4096];
    int section = 0;
    long got;
    // The arguments ask for little-endian, 2-byte, signed samples, the layout the engine's output
    // is compared in. One call may return less than a full piece, hence the loop; 0 marks the end
    // and a negative value an error, and both stop it.
    while ((got = ov_read(&vf, piece, sizeof piece, 0, 2, 1, &section)) > 0)
        out.insert(out.end(), piece, piece + got);
    ov_clear(&vf);
    return out;
}

// Decodes a whole sound with the decoder as the engine does: one read of its total.
template <class Decoder>
bool DecodeAll(CFile& file, Decoder& decoder, std::vector<uint8_t>& out) {
    // The total is known only once Open has read the headers, so this must come first.
    if (!decoder.Open(&file)) return false;
    out.assign(decoder.GetTotal(), 0);
    // The buffer shrinks to what Read delivered, so a decoder that stops early shows up as a
    // smaller size and not as trailing zeros. For MS-ADPCM this is normal, as its total exceeds
    // what its blocks yield.
    out.resize(decoder.Read(out.data(), decoder.GetTotal()));
    return true;
}

// The index counts samples, not bytes: i = 3 reads bytes 6 and 7, low byte first. The cast
// restores the sign, so FF FF gives -1.
int ReadSample(const std::vector<uint8_t>& bytes, size_t i) {
    return static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
}

// Keeps its own copy of the bytes beside the CFile, since the tests pass in temporaries and the
// memory given to OpenMemory must outlive them. With bytes declared first, it is destroyed after
// file.
struct MemoryFile {
    explicit MemoryFile(const std::string& b) : bytes(b) { file.OpenMemory(bytes.data(), bytes.size()); }
    std::string bytes;
    CFile file;
};

// SDL_LoadWAV does not convert, so the 8-bit file stays 8-bit on both sides and the outputs can be
// compared byte for byte.
TEST(PcmDecoder, MatchesSdlOnRealFiles) {
    for (const char* name : {"wav/pluck-pcm8.wav", "wav/pluck-pcm16.wav"}) {
        SCOPED_TRACE(name);
        std::string path = testsupport::FixturePath(name);
        SDL_AudioSpec spec;
        std::vector<uint8_t> reference = SdlDecode(path, &spec);
        ASSERT_FALSE(reference.empty()) << SDL_GetError();
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str()));
        CWaveDecodePCM decoder;
        std::vector<uint8_t> ours;
        ASSERT_TRUE(DecodeAll(file, decoder, ours));
        EXPECT_EQ(decoder.GetFormat().channels, spec.channels);
        EXPECT_EQ(static_cast<int>(decoder.GetFormat().samplesPerSec), spec.freq);
        EXPECT_EQ(ours, reference);
    }
}

TEST(PcmDecoder, RefusesWhatTheMixerCannotPlay) {
    // 24-bit PCM, and an MS-ADPCM file (its format record is longer than 18 bytes).
    for (const char* name : {"wav/pluck-pcm24.wav", "wav/sdl-sample-msadpcm.wav"}) {
        CFile file;
        ASSERT_TRUE(file.Open(testsupport::FixturePath(name).c_str()));
        CWaveDecodePCM decoder;
        EXPECT_FALSE(decoder.Open(&file)) << name;
    }
}

TEST(AdpcmDecoder, MatchesAShiftingReferenceSampleForSample) {
    // SDL's loader reads the same number of samples in the same format; its samples differ, for it
    // divides the prediction by 256 where the format shifts it.
    std::string path = testsupport::FixturePath("wav/sdl-sample-msadpcm.wav");
    SDL_AudioSpec spec;
    std::vector<uint8_t> sdl = SdlDecode(path, &spec);
    ASSERT_FALSE(sdl.empty()) << SDL_GetError();
    // Only with 16-bit little-endian output does comparing byte counts also compare sample counts.
    ASSERT_EQ(spec.format, AUDIO_S16LSB);
    AdpcmReference reference;
    std::string bytes = testsupport::ReadFile(path);
    ASSERT_TRUE(DecodeAdpcmReference(std::vector<uint8_t>(bytes.begin(), bytes.end()), &reference));
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    CWaveDecodeADPCM decoder;
    std::vector<uint8_t> ours;
    ASSERT_TRUE(DecodeAll(file, decoder, ours));
    EXPECT_EQ(decoder.GetFormat().channels, 1);
    EXPECT_EQ(decoder.GetFormat().samplesPerSec, 22050u);
    // For one channel this is 2 header samples and 1,010 codes in 505 bytes, which with the 7-byte
    // header makes a block of 512 bytes.
    EXPECT_EQ(decoder.GetSamplesPerBlock(), 1012);
    ASSERT_EQ(ours.size(), sdl.size());
    ASSERT_EQ(ours.size(), reference.samples.size() * 2);
    // Looks for the first mismatch instead of comparing whole vectors, so a failure names one
    // sample index. Everything before it agreed, which points to the step that went wrong.
    size_t first = 0;
    while (first < reference.samples.size() && ReadSample(ours, first) == reference.samples[first])
        ++first;
    EXPECT_EQ(first, reference.samples.size()) << "first difference at sample " << first;
    // This decoder does not seek, not even back to the start.
    EXPECT_FALSE(decoder.Seek(0));
}

TEST(AdpcmDecoder, ANegativePredictionRoundsDown) {
    // Predictor 3 (192, 64) on sample 1 = -1: -192 / 256 is 0, -192 >> 8 is -1. Code 0 adds nothing.
    struct Case {
        // Initialised in the order delta, predictor, sample1, sample2, where sample1 is the more
        // recent sample. {16, 5, 100, 300} therefore means a step of 16, coefficient pair 5, and
        // 100 preceded by 300.
        CWaveDecodeADPCM::Channel channel;
        // The raw nibble, 0 to 15, not yet signed: 15 stands for -1 and so takes one whole delta
        // away.
        int code;
        int sample;
    } cases[] = {
        {{16, 3, -1, 0}, 0, -1},       {{16, 5, 100, 300}, 0, -65},  // (46,000 - 62,400) >> 8; divided, -64
        {{20, 6, -7, 3}, 1, -14 + 20},  // (-2,744 - 696) >> 8, then one step of 20; divided, -13 + 20
        {{16, 4, -1, 0}, 15, -1 - 16},  // -240 >> 8 and code -1
        {{16, 3, 1, 1}, 0, 1},          // positive: the same either way
    };
    for (const Case& c : cases) {
        // DecodeNibble updates the channel it is given, so it works on a copy and the failure
        // message can still print the starting state.
        CWaveDecodeADPCM::Channel ch = c.channel;
        EXPECT_EQ(CWaveDecodeADPCM::DecodeNibble(ch, c.code), c.sample)
            << "predictor " << c.channel.predictor << " samples " << c.channel.sample1 << ", "
            << c.channel.sample2;
    }
}

TEST(OggDecoder, MatchesVorbisfileAndSeeksToSampleFrames) {
    for (const char* name : {"ogg/bell.oga", "ogg/message.oga"}) {
        SCOPED_TRACE(name);
        std::string path = testsupport::FixturePath(name);
        vorbis_info info;
        ogg_int64_t frames = 0;
        std::vector<uint8_t> reference = VorbisDecode(path, &info, &frames);
        ASSERT_FALSE(reference.empty());
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str()));
        CWaveDecodeOgg decoder;
        std::vector<uint8_t> ours;
        ASSERT_TRUE(DecodeAll(file, decoder, ours));
        EXPECT_EQ(decoder.GetFormat().channels, info.channels);
        EXPECT_EQ(static_cast<long>(decoder.GetFormat().samplesPerSec), info.rate);
        // The length is the exact frame count, as many bytes as the stream decodes to.
        EXPECT_EQ(decoder.GetTotal(), static_cast<uint32_t>(frames * info.channels * 2));
        EXPECT_EQ(ours.size(), reference.size());
        EXPECT_EQ(ours, reference);
        // Byte 40,000 of a stereo stream is sample frame 10,000 (the bell is shorter: it seeks to 4,000).
        const uint32_t at = reference.size() > 40400 ? 40000 : 4000;
        // Seek takes a byte offset into the decoded output. The decoder has just been read to its
        // end, so this also checks going backward. The choice of offset leaves the longer stream
        // at least 400 bytes to compare after it.
        ASSERT_TRUE(decoder.Seek(at));
        std::vector<uint8_t> after(400);
        after.resize(decoder.Read(after.data(), 400));
        ASSERT_EQ(after.size(), 400u);
        EXPECT_TRUE(std::equal(after.begin(), after.end(), reference.begin() + at));
    }
}

// The pages of an Ogg stream as its page headers lay them out: where each ends and its granule.
struct OggPage {
    // Offset just past the page's last byte, which is also where the next page begins.
    size_t end;
    // For Vorbis, the count of sample frames complete by the end of this page, from the start of
    // the stream. It is per channel, so bytes need a further factor of channels * 2.
    int64_t granule;
};
// Walks from page to page by size alone, without checking checksums. It stops at the first place
// that lacks a full header or the "OggS" mark. A page body reaching past the end of the bytes is
// still listed, so callers compare the last end with the file size.
std::vector<OggPage> OggPages(const std::string& bytes) {
    std::vector<OggPage> pages;
    size_t at = 0;
    while (at + 27 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0) {
        // The cast matters because char may be signed: a count of 200 would otherwise read as -56
        // and become a huge size_t.
        const size_t segments = static_cast<uint8_t>(bytes[at + 26]);
        if (at + 27 + segments > bytes.size()) break;
        // A page is 27 fixed bytes, one length byte per segment, and the segments themselves. Two
        // segments of 255 and 10 bytes give 27 + 2 + 265 = 294.
        size_t size = 27 + segments;
        for (size_t i = 0; i < segments; ++i)
            size += static_cast<uint8_t>(bytes[at + 27 + i]);
        // The granule is stored low byte first at offset 6, so it is put together from the highest
        // byte down.
        int64_t granule = 0;
        for (int i = 7; i >= 0; --i)
            granule = granule << 8 | static_cast<uint8_t>(bytes[at + 6 + static_cast<size_t>(i)]);
        pages.push_back({at + size, granule});
        at += size;
    }
    return pages;
}

TEST(OggDecoder, RefusesWhatIsNoVorbis) {
    MemoryFile wav(Riff(Chunk("fmt ", PcmFmt(1, 8000, 8)) + Chunk("data", "abcd")));
    CWaveDecodeOgg decoder;
    EXPECT_FALSE(decoder.Open(&wav.file));
    // The stream whole opens, and decodes as vorbisfile decodes it.
    const std::string path = testsupport::FixturePath("ogg/bell.oga");
    vorbis_info info;
    ogg_int64_t frames = 0;
    const std::vector<uint8_t> reference = VorbisDecode(path, &info, &frames);
    ASSERT_FALSE(reference.empty());
    const std::string bell = testsupport::ReadFile(path);
    // Its headers fill the pages before the first that carries a granule; the last page ends the file.
    const std::vector<OggPage> pages = OggPages(bell);
    ASSERT_GE(pages.size(), 4u);
    // Confirms that the page walk reached the end of the file exactly; the cuts below rest on
    // these offsets.
    ASSERT_EQ(pages.back().end, bell.size());
    size_t headers = 0;
    while (headers < pages.size() && pages[headers].granule == 0)
        ++headers;
    ASSERT_GE(headers, 1u);
    // At least one page must follow the first audio page, so that a cut just after it still falls
    // inside the file.
    ASSERT_LT(headers + 1, pages.size());
    // These two offsets are the boundaries under test. One byte short of headersEnd must fail and
    // headersEnd itself must open with 0 frames. One byte short of firstAudioEnd still expects 0,
    // and 19 bytes past it ends inside the next page's 27-byte header, which must add nothing.
    const size_t headersEnd = pages[headers - 1].end, firstAudioEnd = pages[headers].end;
    // Cut before its headers end, it is refused; cut after, it opens with the sound of its whole pages
    // (none at first), the same sound as the whole stream's start, and never crashes.
    for (size_t cut : {size_t(1), size_t(30), headersEnd - 1, headersEnd, headersEnd + 200, firstAudioEnd - 1,
                       firstAudioEnd, firstAudioEnd + 19, bell.size()}) {
        SCOPED_TRACE(cut);
        MemoryFile part(bell.substr(0, cut));
        CWaveDecodeOgg d;
        if (cut < headersEnd) {
            EXPECT_FALSE(d.Open(&part.file));
            continue;
        }
        ASSERT_TRUE(d.Open(&part.file));
        // The expected length is the granule of the last page lying wholly before the cut. With
        // 1,000 frames in stereo that makes 4,000 bytes.
        int64_t granule = 0;
        for (const OggPage& page : pages)
            if (page.end <= cut) granule = page.granule;
        const uint32_t total = static_cast<uint32_t>(granule * info.channels * 2);
        EXPECT_EQ(d.GetTotal(), total);
        // The 4,096 spare bytes let a decoder that runs past its stated total be caught by the
        // size check below.
        std::vector<uint8_t> out(total + 4096);
        out.resize(d.Read(out.data(), static_cast<uint32_t>(out.size())));
        ASSERT_EQ(out.size(), total);
        EXPECT_TRUE(std::equal(out.begin(), out.end(), reference.begin()));
    }
    // Ties the granules read here to vorbisfile's own frame count, so the expected totals above do
    // not rest on the page walk alone.
    EXPECT_EQ(pages.back().granule, frames);
}

// Covers an unrelated chunk before the format, one between format and data, and a format record of
// 18 bytes whose last two state an empty extension. All sizes are even, so padding plays no part
// here.
TEST(RiffWalk, SkipsOtherChunksBeforeAndBetween) {
    std::string data = "\x01\x02\x03\x04\x05\x06";
    for (const std::string& bytes :
         {Riff(Chunk("LIST", "INFOabcd") + Chunk("fmt ", PcmFmt(1, 8000, 8)) + Chunk("data", data)),
          Riff(Chunk("fmt ", PcmFmt(1, 8000, 8)) + Chunk("LIST", "INFOabcdefgh") + Chunk("data", data)),
          Riff(Chunk("fmt ", PcmFmt(1, 8000, 8) + std::string("\0\0", 2)) + Chunk("data", data))}) {
        MemoryFile f(bytes);
        CWaveDecodePCM decoder;
        std::vector<uint8_t> out;
        ASSERT_TRUE(DecodeAll(f.file, decoder, out));
        EXPECT_EQ(std::string(out.begin(), out.end()), data);
    }
}

// RIFF pads a chunk of odd size with a byte; files whose writer left the pad out are read as well.
TEST(RiffWalk, AChunkOfOddSizeIsSkippedWithOrWithoutItsPad) {
    const std::string fmt = Chunk("fmt ", PcmFmt(1, 8000, 8));
    const std::string list = Chunk("LIST", "INFOabc");  // 7 bytes
    const std::string data = "\x01\x02\x03\x04\x05\x06";
    // 65 bytes ('A'), the first 0: one byte on, "ata" and its size pass for a chunk of 0 bytes.
    const std::string quiet = std::string(1, '\0') + std::string(64, '\x40');
    const std::string pad(1, '\0');
    struct Case {
        const char* what;
        std::string bytes, sound;
    } cases[] = {
        {"padded before fmt", Riff(list + pad + fmt + Chunk("data", data)), data},
        {"unpadded before fmt", Riff(list + fmt + Chunk("data", data)), data},
        {"padded before data", Riff(fmt + list + pad + Chunk("data", data)), data},
        {"unpadded before data", Riff(fmt + list + Chunk("data", data)), data},
        {"padded with another byte", Riff(fmt + list + "x" + Chunk("data", data)), data},
        {"two padded", Riff(fmt + list + pad + list + pad + Chunk("data", data)), data},
        {"two unpadded", Riff(fmt + list + list + Chunk("data", data)), data},
        {"unpadded before a data chunk that looks like one", Riff(fmt + list + Chunk("data", quiet)), quiet},
        {"padded before a data chunk that looks like one", Riff(fmt + list + pad + Chunk("data", quiet)),
         quiet},
        {"padded, cut short", Riff(fmt + list + pad + Chunk("data", data, 4000)), data},
        {"unpadded, cut short", Riff(fmt + list + Chunk("data", data, 4000)), data},
        {"fmt of 17 bytes, padded", Riff(Chunk("fmt ", PcmFmt(1, 8000, 8) + "x") + pad + Chunk("data", data)),
         data},
        {"fmt of 17 bytes, unpadded", Riff(Chunk("fmt ", PcmFmt(1, 8000, 8) + "x") + Chunk("data", data)),
         data},
    };
    // In the cases cut short, the right data header states 4,000 bytes where 6 are left. A size
    // reaching past the end therefore cannot be taken as proof that the pad was guessed wrong.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryFile f(c.bytes);
        CWaveDecodePCM decoder;
        std::vector<uint8_t> out;
        ASSERT_TRUE(DecodeAll(f.file, decoder, out)) << decoder.GetRefusal();
        EXPECT_EQ(std::string(out.begin(), out.end()), c.sound);
    }
    // The MS-ADPCM decoder walks the same way, past its own format record too.
    const std::string block = AdpcmMonoBlock(0, 16, 100, 50, std::string(249, '\x12'));
    for (const std::string& between : {list + pad, list}) {
        MemoryFile f(Riff(Chunk("fmt ", AdpcmFmt(1, 22050, 500)) + between + Chunk("data", block)));
        CWaveDecodeADPCM decoder;
        std::vector<uint8_t> out;
        ASSERT_TRUE(DecodeAll(f.file, decoder, out)) << between.size();
        EXPECT_EQ(out.size(), 1000u);
    }
}

// A WAVE file of another format than PCM and MS-ADPCM is named by its format.
TEST(PcmDecoder, NamesTheFormatsItDoesNotRead) {
    const std::string data = Chunk("data", std::string(16, '\0'));
    struct Case {
        // Written in hex where that is usual, but the message prints it in decimal: 0x11 appears
        // as 17 and 0x1234 as 4660. A tag with no known name gets its number alone.
        int tag;
        const char* is;
    } cases[] = {
        {3, "IEEE float (format 3)"},       {6, "A-law (format 6)"},
        {7, "mu-law (format 7)"},           {0x11, "IMA ADPCM (format 17)"},
        {0x55, "MPEG layer 3 (format 85)"}, {0x1234, "format 4660"},
    };
    for (const Case& c : cases) {
        // Everything but the tag describes playable 8-bit mono at 8,000 Hz, so only the tag can
        // cause the refusal.
        MemoryFile f(Riff(Chunk("fmt ", Fmt(c.tag, 1, 8000, 8000, 1, 8)) + data));
        CWaveDecodePCM decoder;
        EXPECT_FALSE(decoder.Open(&f.file));
        EXPECT_EQ(decoder.GetRefusal(),
                  std::string("it is ") + c.is +
                      "; the player reads plain PCM (format 1) of 8 or 16 bits, MS-ADPCM "
                      "and Ogg Vorbis");
    }
}

// A data chunk that states more bytes than the file holds gives what is there, and says how much.
TEST(RiffWalk, ADataChunkCutShortGivesWhatIsThereAndSaysSo) {
    const std::string pcm = Chunk("fmt ", PcmFmt(1, 8000, 8));
    const std::string adpcm = Chunk("fmt ", AdpcmFmt(1, 22050, 500));
    const std::string block = AdpcmMonoBlock(0, 16, 100, 50, std::string(249, '\x12'));
    struct Case {
        const char* what;
        std::string bytes;
        // Bytes of decoded output, while the message below counts bytes in the file. For MS-ADPCM
        // the figure ignores block headers: 256 bytes count as 512 codes of 2 bytes each, 1,024,
        // although such a block decodes to 1,000.
        uint32_t total;
        const char* cutShort;
    } cases[] = {
        {"pcm", Riff(pcm + Chunk("data", "abcdef", 4000)), 6,
         "its data chunk states 4000 bytes and the file holds 6 of them"},
        {"pcm, nothing held", Riff(pcm + Chunk("data", "", 4000)), 0,
         "its data chunk states 4000 bytes and the file holds 0 of them"},
        {"pcm, whole", Riff(pcm + Chunk("data", "abcdef")), 6, ""},
        {"adpcm", Riff(adpcm + Chunk("data", block, 512)), 1024,
         "its data chunk states 512 bytes and the file holds 256 of them"},
        {"adpcm, whole", Riff(adpcm + Chunk("data", block)), 1024, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryFile f(c.bytes);
        std::string refusal;
        // The caller owns the decoder; a null result means refusal, with the reason left in the
        // string. Being declared after f, it is destroyed before the file it reads from.
        std::unique_ptr<CWaveDecode> decoder(OpenWaveDecoder(&f.file, 1, &refusal));
        ASSERT_TRUE(decoder) << refusal;
        EXPECT_EQ(decoder->GetTotal(), c.total);
        EXPECT_EQ(decoder->GetCutShort(), c.cutShort);
    }
}

// Damaged files, each refused by both WAVE decoders and never walked forever.
TEST(RiffWalk, RefusesDamagedFiles) {
    const std::string fmt = Chunk("fmt ", PcmFmt(2, 8000, 16));
    const std::string data = Chunk("data", std::string(16, '\0'));
    // The cases depart from a 16-bit stereo PCM file in one respect each. The size 0xFFFFFFF8 plus
    // the 8-byte chunk header is exactly 2^32, which wraps to 0 in 32 bits; a walk adding that way
    // would stay on the same chunk for good.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not RIFF", "RIFX" + Riff(fmt + data).substr(4)},
        {"not WAVE", Riff(fmt + data).replace(8, 4, "AVI ")},
        {"chunk near 4 GiB", Riff(Chunk("junk", "abcd", 0xFFFFFFF8u) + fmt + data)},
        {"chunk past the end", Riff(Chunk("junk", "abcd", 1000) + fmt + data)},
        {"fmt under 16 bytes", Riff(Chunk("fmt ", PcmFmt(2, 8000, 16).substr(0, 14)) + data)},
        {"fmt over 18 bytes", Riff(Chunk("fmt ", PcmFmt(2, 8000, 16) + std::string(6, '\0')) + data)},
        {"no data", Riff(fmt)},
        {"format tag 3", Riff(Chunk("fmt ", Fmt(3, 2, 8000, 64000, 8, 32)) + data)},
        {"no channels", Riff(Chunk("fmt ", Fmt(1, 0, 8000, 32000, 4, 16)) + data)},
        {"three channels", Riff(Chunk("fmt ", Fmt(1, 3, 8000, 48000, 6, 16)) + data)},
        {"12 bits", Riff(Chunk("fmt ", Fmt(1, 2, 8000, 48000, 3, 12)) + data)},
        {"rate 0", Riff(Chunk("fmt ", Fmt(1, 2, 0, 0, 4, 16)) + data)},
        {"truncated header", Riff(fmt + data).substr(0, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryFile a(c.bytes);
        CWaveDecodePCM pcm;
        EXPECT_FALSE(pcm.Open(&a.file));
        // The second decoder gets a file of its own, so its result cannot depend on where the
        // first one stopped reading.
        MemoryFile b(c.bytes);
        CWaveDecodeADPCM adpcm;
        EXPECT_FALSE(adpcm.Open(&b.file));
    }
}

TEST(RiffWalk, DataLargerThanTheFileIsBoundedByIt) {
    // DecodeAll sizes its buffer by GetTotal, so taking the stated 0x7FFFFFF0 at its word would
    // mean allocating nearly 2 GiB for 6 bytes.
    MemoryFile f(Riff(Chunk("fmt ", PcmFmt(1, 8000, 8)) + Chunk("data", "abcdef", 0x7FFFFFF0u)));
    CWaveDecodePCM decoder;
    ASSERT_TRUE(decoder.Open(&f.file));
    EXPECT_EQ(decoder.GetTotal(), 6u);
}

TEST(AdpcmDecoder, OneBlockOf500SamplesGives500Frames) {
    MemoryFile f(Riff(Chunk("fmt ", AdpcmFmt(1, 22050, 500)) +
                      Chunk("data", AdpcmMonoBlock(0, 16, 100, 50, std::string(249, '\x12')))));
    CWaveDecodeADPCM decoder;
    std::vector<uint8_t> out;
    ASSERT_TRUE(DecodeAll(f.file, decoder, out));
    EXPECT_EQ(out.size(), 1000u);
    // Sample 2, then sample 1 of the header come first.
    EXPECT_EQ(out[0] | (out[1] << 8), 50);
    EXPECT_EQ(out[2] | (out[3] << 8), 100);
}

TEST(AdpcmDecoder, APredictorOf7EndsTheDecodingAfterTheBlocksBefore) {
    std::string good = AdpcmMonoBlock(1, 16, 0, 0, std::string(249, '\x11'));
    std::string bad = AdpcmMonoBlock(7, 16, 0, 0, std::string(249, '\x11'));
    MemoryFile f(Riff(Chunk("fmt ", AdpcmFmt(1, 22050, 500)) + Chunk("data", good + bad + good)));
    CWaveDecodeADPCM decoder;
    std::vector<uint8_t> out;
    ASSERT_TRUE(DecodeAll(f.file, decoder, out));
    // Only the first block's 500 samples come out. Decoding does not resume at the good block
    // after the bad one, and the file still opens, since the predictor is met only while reading.
    EXPECT_EQ(out.size(), 1000u);
}

TEST(AdpcmDecoder, RefusesChannelCountsItCannotDecode) {
    struct Case {
        const char* what;
        // Offset 2 of the record is the channel count, low byte first. The strings are built with
        // an explicit length because a plain literal would end at its first zero byte. The record
        // cut to 20 bytes ends just before the coefficient count.
        std::string fmt;
    } cases[] = {
        {"no channels", AdpcmFmt(1, 22050, 500).replace(2, 2, std::string("\0\0", 2))},
        {"three channels", AdpcmFmt(1, 22050, 500).replace(2, 2, std::string("\3\0", 2))},
        {"record cut short", AdpcmFmt(1, 22050, 500).substr(0, 20)},
        {"PCM", PcmFmt(1, 22050, 16)},
    };
    for (const Case& c : cases) {
        MemoryFile f(Riff(Chunk("fmt ", c.fmt) + Chunk("data", std::string(512, '\0'))));
        CWaveDecodeADPCM decoder;
        EXPECT_FALSE(decoder.Open(&f.file)) << c.what;
    }
}

// The fields a decoder does not use may hold anything: PCM plays as its channels, rate and bits say
// (the block and the byte rate follow from them), MS-ADPCM ends a block when its samples are complete.
TEST(WaveDecoders, TakeWhateverTheFieldsTheyDoNotUseHold) {
    const std::string pcmData = "\x01\x02\x03\x04\x05\x06\x07\x08";
    const std::string block = AdpcmMonoBlock(0, 16, 100, 50, std::string(249, '\x12'));
    std::vector<uint8_t> adpcmFrames;
    {
        // Decodes the unaltered record first; the altered MS-ADPCM records below must give the
        // same samples, or a prefix of them.
        MemoryFile f(Riff(Chunk("fmt ", AdpcmFmt(1, 22050, 500)) + Chunk("data", block)));
        CWaveDecodeADPCM decoder;
        ASSERT_TRUE(DecodeAll(f.file, decoder, adpcmFrames));
        ASSERT_EQ(adpcmFrames.size(), 1000u);
    }
    const std::string adpcm = AdpcmFmt(1, 22050, 500);
    struct Case {
        const char* what;
        std::string fmt;
        // Chooses both the decoder and the data chunk: nonzero for MS-ADPCM with the block above,
        // 0 for PCM with the 8 bytes.
        int adpcm;
        uint16_t block;     // of the output
        // Follows from rate, channels and output sample size, whatever the record says: 8,000 * 2
        // * 2 = 32,000 for 16-bit stereo PCM, and 22,050 * 2 = 44,100 for MS-ADPCM, whose output
        // is 16-bit mono here.
        uint32_t byteRate;  // of the output
        size_t bytes;       // decoded
    } cases[] = {
        {"PCM, block too small", Fmt(1, 2, 8000, 32000, 2, 16), 0, 4, 32000, 8},
        {"PCM, block too large", Fmt(1, 1, 8000, 8000, 4, 8), 0, 1, 8000, 8},
        {"PCM, byte rate too low", Fmt(1, 2, 8000, 100, 4, 16), 0, 4, 32000, 8},
        {"PCM, byte rate and block 0", Fmt(1, 1, 11025, 0, 0, 16), 0, 2, 22050, 8},
        {"MS-ADPCM, block disagrees", std::string(adpcm).replace(12, 2, std::string("\0\2", 2)), 1, 2, 44100,
         1000},
        {"MS-ADPCM, block 0", std::string(adpcm).replace(12, 2, std::string("\0\0", 2)), 1, 2, 44100, 1000},
        {"MS-ADPCM, byte rate 0", std::string(adpcm).replace(8, 4, std::string(4, '\0')), 1, 2, 44100, 1000},
        {"MS-ADPCM, 0 bits", std::string(adpcm).replace(14, 2, std::string("\0\0", 2)), 1, 2, 44100, 1000},
        // One sample a block: a block is its header and its two frames; the next header is a nibble
        // byte, whose predictor (0x12) ends the decoding.
        {"MS-ADPCM, 1 sample a block", std::string(adpcm).replace(18, 2, std::string("\1\0", 2)), 1, 2, 44100,
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryFile f(Riff(Chunk("fmt ", c.fmt) + Chunk("data", c.adpcm ? block : pcmData)));
        std::vector<uint8_t> out;
        // The cast on one branch gives the conditional a common type, as pointers to two sibling
        // classes have none.
        std::unique_ptr<CWaveDecode> decoder(c.adpcm ? static_cast<CWaveDecode*>(new CWaveDecodeADPCM)
                                                     : new CWaveDecodePCM);
        ASSERT_TRUE(DecodeAll(f.file, *decoder, out));
        EXPECT_EQ(decoder->GetFormat().blockAlign, c.block);
        EXPECT_EQ(decoder->GetFormat().avgBytesPerSec, c.byteRate);
        // Has to stop the test on a mismatch: std::equal below runs over the length of out and
        // would read past adpcmFrames if out were longer.
        ASSERT_EQ(out.size(), c.bytes);
        if (c.adpcm) {
            EXPECT_TRUE(std::equal(out.begin(), out.end(), adpcmFrames.begin()));
        } else {
            EXPECT_EQ(std::string(out.begin(), out.end()), pcmData);
        }
    }
}

TEST(AdpcmDecoder, TheDeltaStaysWithinSixteenBits) {
    // Code 7 multiplies the delta by 2.4 each time; without a bound it overflows within a few dozen
    // steps and the samples turn to garbage.
    CWaveDecodeADPCM::Channel ch{60000, 0, 0, 0};
    for (int i = 0; i < 40; ++i) {
        int s = CWaveDecodeADPCM::DecodeNibble(ch, 7);
        EXPECT_GE(s, -32768);
        EXPECT_LE(s, 32767);
        EXPECT_LE(ch.delta, 65535);
    }
    EXPECT_EQ(ch.delta, 65535);
    // The lower bound: code 0 scales 16 by 230 / 256 to 14, which is raised to 16 again.
    CWaveDecodeADPCM::Channel low{16, 0, 0, 0};
    CWaveDecodeADPCM::DecodeNibble(low, 0);
    EXPECT_EQ(low.delta, 16);
}

TEST(AdpcmDecoder, ReadsNoMoreThanItIsAsked) {
    MemoryFile f(Riff(Chunk("fmt ", AdpcmFmt(1, 22050, 500)) +
                      Chunk("data", AdpcmMonoBlock(0, 16, 100, 50, std::string(249, '\x12')))));
    CWaveDecodeADPCM decoder;
    ASSERT_TRUE(decoder.Open(&f.file));
    // One byte more than is asked for, filled with a marker that must survive. The 100 bytes are
    // 50 samples, so the request ends in the middle of a block that could supply 1,000 bytes.
    std::vector<uint8_t> out(101, 0xEE);
    EXPECT_EQ(decoder.Read(out.data(), 100), 100u);
    EXPECT_EQ(out[100], 0xEE);
}

}  // namespace
