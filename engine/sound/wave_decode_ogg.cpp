// Ogg Vorbis through libvorbisfile, reading the CFile through callbacks.

#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>

#include "engine/file/file.h"
#include "engine/sound/wave_decode.h"

// Holds the libvorbisfile state, so the header needs no Vorbis include. The open flag tells
// whether file must be cleared.
struct CWaveDecodeOgg::Vorbis {
    OggVorbis_File file;
    bool open = false;
};

namespace {

size_t ReadCallback(void* ptr, size_t size, size_t count, void* source) {
    if (size == 0 || count == 0) return 0;
    uint64_t want = static_cast<uint64_t>(size) * count;
    // The cap is rounded down to whole items: with a size of 4 it is 0x7FFFFFFC. The result counts
    // items, as fread's does.
    if (want > 0x7FFFFFFFu) want = 0x7FFFFFFFu - 0x7FFFFFFFu % size;
    uint32_t got = static_cast<CFile*>(source)->Read(ptr, static_cast<uint32_t>(want));
    return got / size;
}

// vorbisfile expects 0 for a seek made and -1 for one refused.
int SeekCallback(void* source, ogg_int64_t offset, int whence) {
    CFile* file = static_cast<CFile*>(source);
    int64_t base = whence == SEEK_SET   ? 0
                   : whence == SEEK_CUR ? static_cast<int64_t>(file->Tell())
                   : whence == SEEK_END ? static_cast<int64_t>(file->GetSize())
                                        : -1;
    if (base < 0) return -1;
    int64_t target = base + offset;
    // A target equal to the size is allowed, since vorbisfile seeks to the end to learn the
    // length. The upper limit keeps the cast to int32_t in range.
    if (target < 0 || target > static_cast<int64_t>(file->GetSize()) || target > 0x7FFFFFFF) return -1;
    return file->Seek(static_cast<int32_t>(target), CFile::SEEK_FROM_START) ? 0 : -1;
}

long TellCallback(void* source) {
    return static_cast<long>(static_cast<CFile*>(source)->Tell());
}

}  // namespace

CWaveDecodeOgg::CWaveDecodeOgg() : m_vorbis(new Vorbis) {}

CWaveDecodeOgg::~CWaveDecodeOgg() {
    // The flag is also set when Open refuses a stream after the library opened it, so that state
    // is released here too.
    if (m_vorbis->open) ov_clear(&m_vorbis->file);
    delete m_vorbis;
}

int CWaveDecodeOgg::Open(CFile* stream) {
    // One object opens one stream; after a refusal past the library's open, a new decoder is
    // needed.
    if (!stream || m_vorbis->open) return 0;
    // The decoder does not own the stream: no close callback.
    ov_callbacks callbacks{ReadCallback, SeekCallback, nullptr, TellCallback};
    // No refusal text is set here, so OpenWaveDecoder can go on to the next decoder.
    if (ov_open_callbacks(stream, &m_vorbis->file, nullptr, 0, callbacks) < 0) return 0;
    m_vorbis->open = true;
    vorbis_info* info = ov_info(&m_vorbis->file, -1);
    if (!info) return 0;
    if (info->channels != 1 && info->channels != 2)
        return Refuse("Ogg Vorbis of %d channels (1 or 2 are played)", info->channels);
    if (info->rate < 1 || info->rate > 384000) return Refuse("Ogg Vorbis at %ld Hz", info->rate);
    // The length in sample frames as the stream's last granule gives it; the time total rounds.
    ogg_int64_t frames = ov_pcm_total(&m_vorbis->file, -1);
    if (frames < 0) return 0;
    // Two bytes a sample: 44100 stereo frames make 176400 bytes.
    uint64_t bytes = static_cast<uint64_t>(frames) * static_cast<uint64_t>(info->channels) * 2;
    if (bytes > 0x7FFFFFFFu)
        return Refuse("Ogg Vorbis of %lld sample frames", static_cast<long long>(frames));
    WaveFormat& f = m_format;
    f = WaveFormat{};
    f.formatTag = WAVE_FORMAT_PCM;
    f.channels = static_cast<uint16_t>(info->channels);
    f.samplesPerSec = static_cast<uint32_t>(info->rate);
    f.bitsPerSample = 16;
    f.blockAlign = static_cast<uint16_t>(info->channels * 2);
    f.avgBytesPerSec = f.samplesPerSec * f.blockAlign;
    m_total = static_cast<uint32_t>(bytes);
    uint64_t size = stream->GetSize();
    // This is the size of the compressed stream, not of the PCM, which m_total bounds.
    m_dataSize = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
    // Here a position in sample frames, not a byte offset as in the WAVE decoders.
    m_dataStart = static_cast<uint64_t>(ov_pcm_tell(&m_vorbis->file));
    // Set last, so Read and Seek do nothing until Open has succeeded.
    m_stream = stream;
    return 1;
}

uint32_t CWaveDecodeOgg::Read(void* buffer, uint32_t count) {
    if (!m_stream || !buffer) return 0;
    char* out = static_cast<char*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        uint32_t want = count - done;
        if (want > 0x10000) want = 0x10000;
        int section = 0;
        // One call may deliver far less than asked, hence the loop. The arguments ask for
        // little-endian, 2-byte, signed samples.
        long got = ov_read(&m_vorbis->file, out + done, static_cast<int>(want), 0, 2, 1, &section);
        // Zero is the end of the stream and a negative value an error; either way the caller gets
        // the bytes decoded so far.
        if (got <= 0) break;
        done += static_cast<uint32_t>(got);
    }
    return done;
}

int CWaveDecodeOgg::Seek(uint32_t position) {
    if (!m_stream) return 0;
    // The library seeks by frames: in stereo, byte 1000 is frame 250, and a position inside a
    // frame rounds down to its start.
    ov_pcm_seek(&m_vorbis->file, position / (m_format.channels * 2u));
    return 1;
}
