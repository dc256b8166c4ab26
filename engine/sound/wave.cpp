/*
 * Turns a sound stream into PCM held whole in one device buffer, then controls playback of that
 * buffer. Both load entry points go through LoadRefused, which picks a decoder, drains it with
 * DecodeWhole, may pass the bytes to ApplyEcho and copies the result into a new buffer. The
 * playback methods share m_buffer, where null means nothing is loaded, and m_loop, which Play and
 * PlayLoop record so that Resume continues in the same mode.
 */
#include "engine/sound/wave.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/file/file.h"
#include "engine/file/member_report.h"
#include "engine/sound/dsound.h"
#include "engine/sound/wave_decode.h"
#include "engine/util/endian.h"
#include "platform/sound.h"

namespace {

// A whole sound is read into memory a piece at a time, so that a length a file claims (a Vorbis
// stream's last granule) never allocates more than the decoder really delivers.
const uint32_t kReadPiece = 1u << 20;

// Decodes up to total bytes; the piece buffer grows with what arrives.
bool DecodeWhole(CWaveDecode* decoder, std::vector<uint8_t>& out) {
    const uint32_t total = decoder->GetTotal();
    if (dynamic_cast<CWaveDecodeADPCM*>(decoder)) {
        // The ADPCM decoder delivers its whole data chunk in one read; its bound is four bytes per
        // byte of the file, already checked.
        out.resize(total);
        // Read runs before this resize, so it fills the full-size vector, which is then trimmed. A
        // mono block header of 7 bytes yields 4 bytes of samples where the bound counted 28.
        out.resize(decoder->Read(out.data(), total));
        return true;
    }
    uint32_t done = 0;
    while (done < total) {
        // A total of 2,500,000 bytes is read as two pieces of 1,048,576 and one of 402,848.
        uint32_t want = total - done < kReadPiece ? total - done : kReadPiece;
        try {
            out.resize(static_cast<size_t>(done) + want);
        } catch (const std::bad_alloc&) {
            return false;
        }
        uint32_t got = decoder->Read(out.data() + done, want);
        done += got;
        // A short read counts as the end of the sound, even when the total promised more.
        if (got < want) break;
    }
    out.resize(done);
    return true;
}

}  // namespace

CWave::~CWave() {
    // The qualified name states which Release runs: in a destructor, virtual calls no longer reach
    // a subclass.
    CWave::Release();
}

int CWave::Load(CPack* pack, const char* name, const EchoParams* echo) {
    // The old sound goes first, so a failed Load leaves nothing to play.
    Release();
    CFile file;
    if (!pack || !name) return 0;
    if (!file.OpenPack(pack, name)) {
        ReportUnusableMember(MEMBER_SOUND, pack, name,
                             "it is damaged (its bytes cannot be read from its archive)");
        return 0;
    }
    std::string refusal, cutShort;
    const int loaded = LoadRefused(&file, echo, &refusal, &cutShort);
    // A sound cut short plays what it holds (it may hold nothing).
    if (!cutShort.empty()) {
        ReportCutShortMember(MEMBER_SOUND, pack, name, cutShort);
    } else if (!loaded) {
        ReportUnusableMember(MEMBER_SOUND, pack, name, refusal);
    }
    return loaded;
}

int CWave::LoadFromFile(CFile* stream, const EchoParams* echo) {
    return LoadRefused(stream, echo, nullptr, nullptr);
}

int CWave::LoadRefused(CFile* stream, const EchoParams* echo, std::string* refusal, std::string* cutShort) {
    // Without a device a load counts as a success but creates no buffer, and Load has nothing to
    // report.
    if (!g_waveDevice) return 1;
    if (!stream) return 0;
    std::unique_ptr<CWaveDecode> decoder(OpenWaveDecoder(stream, 1, refusal));
    if (!decoder) return 0;
    if (cutShort) *cutShort = decoder->GetCutShort();
    // Copied, because the decoder is destroyed before the format is used.
    WaveFormat format = decoder->GetFormat();
    std::vector<uint8_t> pcm;
    if (!DecodeWhole(decoder.get(), pcm)) return 0;
    decoder.reset();

    uint32_t bytes = static_cast<uint32_t>(pcm.size());
    uint8_t* data = pcm.data();
    std::unique_ptr<uint8_t[]> echoed;
    if (echo) {
        uint8_t* d = data;
        uint32_t b = bytes;
        // A refused echo does not fail the load; the sound goes on dry. On success echoed takes
        // ownership of the new array, while pcm keeps the dry samples.
        if (ApplyEcho(format, *echo, d, b)) {
            echoed.reset(d);
            data = d;
            bytes = b;
        }
    }

    platform::PcmFormat pcmFormat{format.channels, static_cast<int>(format.samplesPerSec),
                                  format.bitsPerSample};
    platform::SoundBuffer* buffer = platform::SoundBuffer::Create(g_waveDevice, pcmFormat, bytes,
                                                                  (g_waveFocus & SOUND_GLOBAL_FOCUS) != 0);
    if (!buffer) return 0;
    buffer->Write(0, data, buffer->GetSize());
    // The previous sound is dropped only once its replacement is filled, so a failed LoadFromFile
    // leaves it playable.
    Release();
    m_buffer = buffer;
    m_bytesPerSecond = format.avgBytesPerSec;
    m_blockAlign = format.blockAlign;
    // A volume set for the previous sound is not carried over; callers set it again after loading.
    m_volume = 256;
    return 1;
}

void CWave::Release() {
    if (!m_buffer) return;
    Stop();
    delete m_buffer;
    m_buffer = nullptr;
}

void CWave::Play() {
    if (!m_buffer) return;
    m_loop = 0;
    m_buffer->Stop();
    m_buffer->SetPosition(0);
    m_buffer->Play(false);
}

void CWave::PlayLoop() {
    if (!m_buffer) return;
    m_loop = 1;
    m_buffer->Stop();
    m_buffer->SetPosition(0);
    m_buffer->Play(true);
}

void CWave::Stop() {
    if (m_buffer) m_buffer->Stop();
}

void CWave::Pause() {
    if (m_buffer) m_buffer->Stop();
}

// Unlike Play, this sets no position.
void CWave::Resume() {
    if (m_buffer) m_buffer->Play(m_loop == 1);
}

int CWave::SetVolume(int v) {
    if (!m_buffer) return 0;
    m_volume = v;
    m_buffer->SetVolume(VolumeToAttenuation(v));
    return 1;
}

int CWave::IsPlaying() {
    return m_buffer && m_buffer->IsPlaying() ? 1 : 0;
}

// Returns 0 with data and bytes untouched. On success data points to a new[] array the caller must
// free; the input array is not freed.
int ApplyEcho(const WaveFormat& format, const EchoParams& echo, uint8_t*& data, uint32_t& bytes) {
    if (format.channels != 1 || (format.bitsPerSample != 8 && format.bitsPerSample != 16)) return 0;
    if (echo.count < 1 || echo.delay < 0 || echo.interval < 0) return 0;
    const int64_t bps = format.avgBytesPerSec;
    const int64_t rate = format.samplesPerSec;
    // At 44100 bytes a second, 3 taps 100 ms apart after a delay of 200 ms add 13230 + 8820 =
    // 22050 bytes.
    int64_t length = static_cast<int64_t>(bytes) +
                     static_cast<int64_t>(echo.count) * echo.interval * bps / 1000 + bps * echo.delay / 1000;
    // An echo at most doubles a sound's memory many times over; beyond 64 MiB it is refused.
    if (length > (64 << 20)) return 0;
    const int sampleBytes = format.bitsPerSample / 8;
    const int64_t outSamples = length / sampleBytes;
    const int64_t inSamples = bytes / sampleBytes;
    uint8_t* out = new (std::nothrow) uint8_t[static_cast<size_t>(length)];
    if (!out) return 0;
    std::memcpy(out, data, bytes);
    // The tail starts as silence, which is 128 in unsigned 8-bit PCM and 0 in 16-bit.
    std::memset(out + bytes, sampleBytes == 1 ? 128 : 0, static_cast<size_t>(length - bytes));
    // Gains of 200 to 80 over 4 taps give a step of 40: 200, 160, 120, 80. A single tap uses
    // startGain and avoids dividing by zero.
    const int step = echo.count > 1 ? (echo.startGain - echo.endGain) / (echo.count - 1) : 0;
    auto get = [&](const uint8_t* p, int64_t i) -> int {
        if (sampleBytes == 1) return p[i] - 128;
        return ReadLeInt16(p + 2 * i);
    };
    auto set = [&](int64_t i, int v) {
        if (sampleBytes == 1) {
            v = v < -128 ? -128 : v > 127 ? 127 : v;
            out[i] = static_cast<uint8_t>(v + 128);
        } else {
            v = v < -32768 ? -32768 : v > 32767 ? 32767 : v;
            WriteLe16(out + 2 * i, static_cast<uint16_t>(v));
        }
    };
    for (int64_t s = 0; s < inSamples; ++s) {
        // Read from the input, not from out, so echoes are not echoed again.
        const int source = get(data, s);
        for (int t = 0; t < echo.count; ++t) {
            // Milliseconds become samples: at 22050 Hz, a tap at 300 ms lands 6615 samples after
            // s.
            int64_t at =
                (static_cast<int64_t>(echo.delay) + static_cast<int64_t>(t) * echo.interval) * rate / 1000 +
                s;
            if (at >= outSamples) continue;
            set(at, get(out, at) + ((source * (echo.startGain - t * step)) >> 8));
        }
    }
    data = out;
    bytes = static_cast<uint32_t>(length);
    return 1;
}
