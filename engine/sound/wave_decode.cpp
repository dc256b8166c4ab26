#include "engine/sound/wave_decode.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "engine/file/file.h"
#include "engine/util/endian.h"
#include "engine/util/text_format.h"

namespace {

uint64_t Remaining(CFile* stream) {
    uint64_t size = stream->GetSize();
    uint64_t at = stream->Tell();
    return at < size ? size - at : 0;
}

void ParseFormat(const uint8_t* b, uint32_t size, WaveFormat& f) {
    f = WaveFormat{};
    f.formatTag = ReadLe16(b);
    f.channels = ReadLe16(b + 2);
    f.samplesPerSec = ReadLe32(b + 4);
    f.avgBytesPerSec = ReadLe32(b + 8);
    f.blockAlign = ReadLe16(b + 12);
    f.bitsPerSample = ReadLe16(b + 14);
    f.extraSize = size >= 18 ? ReadLe16(b + 16) : 0;
}

// The mixer plays up to this rate; a rate of 0 would divide the play times by zero.
bool RateOk(uint32_t rate) {
    return rate >= 1 && rate <= 384000;
}

void SetPcm16Output(WaveFormat& out, uint16_t channels, uint32_t rate) {
    out = WaveFormat{};
    out.formatTag = WAVE_FORMAT_PCM;
    out.channels = channels;
    out.samplesPerSec = rate;
    out.bitsPerSample = 16;
    out.blockAlign = static_cast<uint16_t>(channels * 2);
    out.avgBytesPerSec = rate * channels * 2;
}

enum { NO_CHUNK, SOME_CHUNK, SOUGHT_CHUNK };

// What chunk header can start at: none, one with a four-character code of printable ASCII and a size
// the stream holds, or the chunk sought (which a file cut short overstates).
int ChunkAt(CFile* stream, uint64_t at, const char* id) {
    uint8_t b[8];
    if (at > 0x7FFFFFFFu || !stream->Seek(static_cast<int32_t>(at), CFile::SEEK_FROM_START)) return NO_CHUNK;
    if (stream->Read(b, 8) != 8) return NO_CHUNK;
    if (std::memcmp(b, id, 4) == 0) return SOUGHT_CHUNK;
    for (uint8_t c : {b[0], b[1], b[2], b[3]}) {
        if (c < 0x20 || c > 0x7E) return NO_CHUNK;
    }
    return ReadLe32(b + 4) <= Remaining(stream) ? SOME_CHUNK : NO_CHUNK;
}

}  // namespace

void SkipRiffPad(CFile* stream, uint32_t size, const char* next) {
    if (size % 2 == 0) return;
    // RIFF pads a chunk of odd size to an even one; some writers leave the pad out, and their next
    // chunk starts at once. The pad and the next code's first three letters never spell the chunk
    // sought, and the rest of a code and its size hardly ever pass for a chunk.
    const uint64_t end = stream->Tell();
    const int unpadded = ChunkAt(stream, end, next);
    const bool pad =
        unpadded != SOUGHT_CHUNK && (ChunkAt(stream, end + 1, next) != NO_CHUNK || unpadded == NO_CHUNK);
    stream->Seek(static_cast<int32_t>(pad ? end + 1 : end), CFile::SEEK_FROM_START);
}

int FindRiffChunk(CFile* stream, const char* id, uint32_t* size, int header, uint32_t* stated) {
    uint8_t b[12];
    if (header) {
        if (stream->Read(b, 12) != 12) return 0;
        if (std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) return 0;
    }
    for (;;) {
        if (stream->Read(b, 8) != 8) return 0;
        uint32_t chunk = ReadLe32(b + 4);
        // A size past the end would seek backwards through a signed offset and walk forever.
        uint64_t left = Remaining(stream);
        if (std::memcmp(b, id, 4) == 0) {
            *size = chunk < left ? chunk : static_cast<uint32_t>(left);
            if (stated) *stated = chunk;
            return 1;
        }
        if (chunk > left) return 0;
        if (!stream->Seek(static_cast<int32_t>(chunk), CFile::SEEK_FROM_CURRENT)) return 0;
        SkipRiffPad(stream, chunk, id);
    }
}

// ---- PCM ----

void CWaveDecode::NoteCutShort(uint32_t stated, uint32_t held) {
    m_cutShort.clear();
    if (held < stated)
        m_cutShort = "its data chunk states " + std::to_string(stated) + " bytes and the file holds " +
                     std::to_string(held) + " of them";
}

int CWaveDecode::Refuse(const char* format, ...) {
    va_list args;
    va_start(args, format);
    m_refusal = FormatText(format, args);
    va_end(args);
    return 0;
}

namespace {

const char kPlayerReads[] = "the player reads plain PCM (format 1) of 8 or 16 bits, MS-ADPCM and Ogg Vorbis";

// What a format record of another format than PCM and MS-ADPCM holds, in words: b holds its first
// bytes (up to 40), size its size.
std::string FormatName(const uint8_t* b, uint32_t size) {
    const uint16_t tag = ReadLe16(b);
    if (tag == 0xFFFE) {
        // The extensible record names its real format in the first two bytes of its sub-format.
        if (size < 40) return "WAVE_FORMAT_EXTENSIBLE";
        const uint16_t inner = ReadLe16(b + 24);
        const std::string kind = inner == WAVE_FORMAT_PCM ? "PCM"
                                 : inner == 3             ? "IEEE float"
                                                          : "format " + std::to_string(inner);
        const uint16_t channels = ReadLe16(b + 2);
        return "WAVE_FORMAT_EXTENSIBLE, " + kind + " of " + std::to_string(ReadLe16(b + 14)) + " bits in " +
               std::to_string(channels) + (channels == 1 ? " channel" : " channels") + " at " +
               std::to_string(ReadLe32(b + 4)) + " Hz";
    }
    const char* name = tag == 3      ? "IEEE float"
                       : tag == 6    ? "A-law"
                       : tag == 7    ? "mu-law"
                       : tag == 0x11 ? "IMA ADPCM"
                       : tag == 0x55 ? "MPEG layer 3"
                                     : nullptr;
    return name ? std::string(name) + " (format " + std::to_string(tag) + ")"
                : "format " + std::to_string(tag);
}

// Why no data chunk follows the format chunk of the file that starts at start.
const char* NoData(CFile* stream, uint64_t start) {
    uint32_t size = 0;
    if (start <= 0x7FFFFFFFu && stream->Seek(static_cast<int32_t>(start), CFile::SEEK_FROM_START) &&
        FindRiffChunk(stream, "data", &size, 1))
        return "its data chunk comes before its format chunk; the player reads a WAVE file whose format "
               "chunk comes first";
    return "no data chunk";
}

}  // namespace

int CWaveDecodePCM::Open(CFile* stream) {
    if (!stream) return 0;
    const uint64_t start = stream->Tell();
    uint32_t size = 0;
    if (!FindRiffChunk(stream, "fmt ", &size, 1)) return 0;
    uint8_t b[40] = {};
    const uint32_t head = size < 40 ? size : 40;
    if (stream->Read(b, head) != head) return 0;
    // MS-ADPCM is the other WAVE decoder's; every other format tag is this one's to play or to name.
    if (head >= 2 && ReadLe16(b) == WAVE_FORMAT_MSADPCM) return 0;
    if (size >= 16 && ReadLe16(b) != WAVE_FORMAT_PCM)
        return Refuse("it is %s; %s", FormatName(b, size).c_str(), kPlayerReads);
    // Over 18 bytes the record is another format's; under 16 it has no bit count.
    if (size > 18 || size < 16) return Refuse("a format record of %u bytes is not PCM", size);
    WaveFormat f;
    ParseFormat(b, size, f);
    if (f.channels != 1 && f.channels != 2) return Refuse("%u channels (1 or 2 are played)", f.channels);
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16)
        return Refuse("%u bits a sample (8 or 16 are played)", f.bitsPerSample);
    if (!RateOk(f.samplesPerSec)) return Refuse("a rate of %u Hz", f.samplesPerSec);
    // The block and byte rate follow from the rest: the sound plays as its channels, rate and bits
    // say, and its positions and times count by what plays, whatever the two fields hold.
    f.blockAlign = static_cast<uint16_t>(f.channels * f.bitsPerSample / 8);
    f.avgBytesPerSec = f.samplesPerSec * f.blockAlign;
    f.extraSize = 0;
    SkipRiffPad(stream, size, "data");
    uint32_t stated = 0;
    if (!FindRiffChunk(stream, "data", &size, 0, &stated)) return Refuse("%s", NoData(stream, start));
    m_format = f;
    m_dataSize = size - size % f.blockAlign;
    m_total = m_dataSize;
    m_dataStart = stream->Tell();
    m_stream = stream;
    NoteCutShort(stated, size);
    return 1;
}

uint32_t CWaveDecodePCM::Read(void* buffer, uint32_t count) {
    if (!m_stream || !buffer) return 0;
    return m_stream->Read(buffer, count);
}

int CWaveDecodePCM::Seek(uint32_t position) {
    if (!m_stream) return 0;
    uint64_t at = m_dataStart + position;
    if (at > 0x7FFFFFFFu) return 0;
    return m_stream->Seek(static_cast<int32_t>(at), CFile::SEEK_FROM_START);
}

// ---- MS-ADPCM ----

namespace {

const int kCoef1[7] = {256, 512, 0, 192, 240, 460, 392};
const int kCoef2[7] = {0, -256, 0, 64, 0, -208, -232};
const int kAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};

}  // namespace

int CWaveDecodeADPCM::DecodeNibble(Channel& ch, int code) {
    int s = code >= 8 ? code - 16 : code;
    // An arithmetic shift, as the format has it: it rounds negative predictions down, where a division
    // would round them toward zero and the difference would feed back into every later sample.
    int prediction = (ch.sample1 * kCoef1[ch.predictor] + ch.sample2 * kCoef2[ch.predictor]) >> 8;
    int sample = prediction + s * ch.delta;
    if (sample < -32768) sample = -32768;
    if (sample > 32767) sample = 32767;
    ch.sample2 = ch.sample1;
    ch.sample1 = sample;
    // The delta lives in 16 bits (the block header stores it so); unbounded it overflows.
    int delta = (kAdaptation[code] * ch.delta) >> 8;
    ch.delta = delta < 16 ? 16 : delta > 65535 ? 65535 : delta;
    return sample;
}

int CWaveDecodeADPCM::Open(CFile* stream) {
    if (!stream) return 0;
    const uint64_t start = stream->Tell();
    uint32_t size = 0;
    if (!FindRiffChunk(stream, "fmt ", &size, 1)) return 0;
    uint64_t fmtStart = stream->Tell();
    // The format record, the samples per block and the coefficient count.
    uint8_t b[22] = {};
    const uint32_t head = size < 22 ? size : 22;
    if (stream->Read(b, head) != head) return 0;
    if (head < 2 || ReadLe16(b) != WAVE_FORMAT_MSADPCM) return 0;
    if (size < 22) return Refuse("an MS-ADPCM format record of %u bytes (22 at least)", size);
    WaveFormat f;
    ParseFormat(b, 18, f);
    int samplesPerBlock = ReadLe16(b + 18);
    // No channel loops forever on an empty header; more than two overflow the frame. The block size
    // and the bits are not used: a block ends when its samples are complete.
    if (f.channels != 1 && f.channels != 2) return Refuse("%u channels (1 or 2 are played)", f.channels);
    if (!RateOk(f.samplesPerSec)) return Refuse("a rate of %u Hz", f.samplesPerSec);
    // The coefficients are the standard ones whatever the file lists: past the whole chunk.
    uint64_t next = fmtStart + size;
    if (next > 0x7FFFFFFFu || !stream->Seek(static_cast<int32_t>(next), CFile::SEEK_FROM_START)) return 0;
    SkipRiffPad(stream, size, "data");
    uint32_t stated = 0;
    if (!FindRiffChunk(stream, "data", &size, 0, &stated)) return Refuse("%s", NoData(stream, start));
    // Every byte gives at most two 16-bit samples.
    if (size > 0x3FFFFFFFu) return Refuse("a data chunk of %u bytes", size);
    m_format = WaveFormat{};
    SetPcm16Output(m_format, f.channels, f.samplesPerSec);
    m_dataSize = size;
    m_total = size * 4;
    m_dataStart = stream->Tell();
    m_samplesPerBlock = samplesPerBlock;
    m_channels = f.channels;
    m_stream = stream;
    NoteCutShort(stated, size);
    return 1;
}

uint32_t CWaveDecodeADPCM::Read(void* buffer, uint32_t count) {
    if (!m_stream || !buffer || m_channels < 1) return 0;
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[m_dataSize ? m_dataSize : 1]);
    if (!data) return 0;
    uint32_t size = m_stream->Read(data.get(), m_dataSize);
    const int nch = m_channels;
    const uint32_t header = 7u * static_cast<uint32_t>(nch);
    const uint32_t frameBytes = 2u * static_cast<uint32_t>(nch);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint32_t written = 0;
    auto put = [&](int sample) {
        WriteLe16(out + written, static_cast<uint16_t>(sample));
        written += 2;
    };
    uint32_t at = 0;
    Channel ch[2] = {};
    for (;;) {
        if (header > size - at || size - at < header) break;
        const uint8_t* h = data.get() + at;
        bool bad = false;
        for (int c = 0; c < nch; ++c) {
            ch[c].predictor = h[c];
            if (ch[c].predictor >= 7) bad = true;
        }
        if (bad) break;
        for (int c = 0; c < nch; ++c) {
            ch[c].delta = ReadLe16(h + nch + 2 * c);
            ch[c].sample1 = ReadLeInt16(h + 3 * nch + 2 * c);
            ch[c].sample2 = ReadLeInt16(h + 5 * nch + 2 * c);
        }
        at += header;
        if (count - written < 2 * frameBytes) return written;
        for (int c = 0; c < nch; ++c)
            put(ch[c].sample2);
        for (int c = 0; c < nch; ++c)
            put(ch[c].sample1);
        int frames = 2;
        while (frames < m_samplesPerBlock) {
            if (at >= size) return written;
            uint8_t byte = data[at++];
            if (nch == 1) {
                if (count - written < 2) return written;
                put(DecodeNibble(ch[0], byte >> 4));
                ++frames;
                if (frames < m_samplesPerBlock) {
                    if (count - written < 2) return written;
                    put(DecodeNibble(ch[0], byte & 0x0F));
                    ++frames;
                }
            } else {
                if (count - written < 4) return written;
                put(DecodeNibble(ch[0], byte >> 4));
                put(DecodeNibble(ch[1], byte & 0x0F));
                ++frames;
            }
        }
    }
    return written;
}

// ---- choosing a decoder ----

CWaveDecode* OpenWaveDecoder(CFile* stream, int whole, std::string* refusal) {
    if (refusal) refusal->clear();
    if (!stream) return nullptr;
    const uint64_t start = stream->Tell();
    const int kinds = whole ? 3 : 2;
    for (int kind = 0; kind < kinds; ++kind) {
        stream->Seek(static_cast<int32_t>(start), CFile::SEEK_FROM_START);
        std::unique_ptr<CWaveDecode> decoder;
        if (kind == 0) decoder.reset(new CWaveDecodePCM);
        if (kind == 1) decoder.reset(new CWaveDecodeOgg);
        if (kind == 2) decoder.reset(new CWaveDecodeADPCM);
        if (decoder->Open(stream)) return decoder.release();
        if (refusal && refusal->empty()) *refusal = decoder->GetRefusal();
    }
    if (!whole && refusal && refusal->empty()) {
        // Music streams and MS-ADPCM cannot seek: a file the whole-sound decoder would take says so.
        stream->Seek(static_cast<int32_t>(start), CFile::SEEK_FROM_START);
        CWaveDecodeADPCM adpcm;
        *refusal = adpcm.Open(stream) ? "MS-ADPCM, which music cannot stream (PCM or Ogg Vorbis can)"
                                      : adpcm.GetRefusal();
    }
    if (refusal && refusal->empty()) {
        // No decoder knew the file: its first bytes say whether it is one of their formats, damaged.
        stream->Seek(static_cast<int32_t>(start), CFile::SEEK_FROM_START);
        uint8_t head[12] = {};
        const uint32_t got = stream->Read(head, sizeof head);
        if (got == 0)
            *refusal = "it is empty";
        else if (got >= 4 && std::memcmp(head, "OggS", 4) == 0)
            *refusal = "it is a damaged Ogg file, or one of another codec than Vorbis";
        else if (got == sizeof head && std::memcmp(head, "RIFF", 4) == 0 &&
                 std::memcmp(head + 8, "WAVE", 4) == 0)
            *refusal = "it is a damaged WAVE file";
        else
            *refusal = "it is no sound the player plays (a WAVE file of PCM or MS-ADPCM, or Ogg Vorbis)";
    }
    stream->Seek(static_cast<int32_t>(start), CFile::SEEK_FROM_START);
    return nullptr;
}
