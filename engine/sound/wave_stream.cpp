/*
 * Streams a sound through a buffer of two one-second halves. Opening checks the decoder's format
 * and creates the buffer; Start fills half A, and from then on position events wake a worker that
 * refills the half not being played. FillHalf decodes into scratch memory, copies the half in and
 * records in m_map which bytes of the sound it holds. The play time and play position are read
 * back through those maps, because m_fed is ahead of what is heard. The worker has to be gone
 * before the buffer, decoder or events are deleted.
 */
#include "engine/sound/wave_stream.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "engine/file/file.h"
#include "engine/file/member_report.h"
#include "engine/sound/dsound.h"
#include "engine/sound/wave_decode.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/thread.h"

int CWaveStreamThread::Run() {
    // The order fixes the indexes tested below: 0 means half A has begun to play, so half B is
    // refilled, and 1 the reverse. A stopped buffer (2) ends the worker unless the stream is
    // paused; the stop event (3) ends it in any state.
    platform::Event* events[4] = {m_stream->m_events[0], m_stream->m_events[1], m_stream->m_events[2],
                                  GetStopEvent()};
    for (;;) {
        int which = platform::Event::WaitAny(events, 4);
        if (which == 0) {
            m_stream->FillHalf(m_stream->m_half);
        } else if (which == 1) {
            m_stream->FillHalf(0);
        } else if (which == 3 || m_stream->GetState() != STREAM_PAUSED) {
            return -1;
        }
    }
}

CWaveStream::~CWaveStream() {
    // The worker reads members of this object, so it must end before they are destroyed.
    CWaveStream::Release();
}

int CWaveStream::Open(CPack* pack, const char* name) {
    Release();
    m_pack = pack;
    m_file = new CFile;
    if (!pack || !name || !m_file->OpenPack(pack, name)) {
        delete m_file;
        m_file = nullptr;
        ReportUnusableMember(MEMBER_SOUND, pack, name,
                             "it is damaged (its bytes cannot be read from its archive)");
        return 0;
    }
    std::string refusal, cutShort;
    const int opened = OpenDecoderRefused(m_file, &refusal, &cutShort);
    // A shortened file can still yield a decoder, so this is tested first and reported whether or
    // not the opening succeeded.
    if (!cutShort.empty()) {
        ReportCutShortMember(MEMBER_SOUND, pack, name, cutShort);
    } else if (!opened) {
        ReportUnusableMember(MEMBER_SOUND, pack, name, refusal);
    }
    return opened;
}

int CWaveStream::OpenDecoder(CFile* stream) {
    return OpenDecoderRefused(stream, nullptr, nullptr);
}

int CWaveStream::OpenDecoderRefused(CFile* stream, std::string* refusal, std::string* cutShort) {
    // Without a sound device opening counts as a success but leaves no buffer; Play, PlayLoop and
    // Pause then return at their m_buffer test.
    if (!g_waveDevice) return 1;
    if (!stream) return 0;
    CWaveDecode* decoder = OpenWaveDecoder(stream, 0, refusal);
    if (!decoder) return 0;
    if (cutShort) *cutShort = decoder->GetCutShort();
    return OpenWithDecoder(decoder);
}

int CWaveStream::OpenWithDecoder(CWaveDecode* decoder) {
    // Ownership is taken at once, so each early return below also deletes the decoder.
    std::unique_ptr<CWaveDecode> owned(decoder);
    if (!g_waveDevice || !decoder) return 0;
    const WaveFormat& f = decoder->GetFormat();
    platform::PcmFormat format{f.channels, static_cast<int>(f.samplesPerSec), f.bitsPerSample};
    int block = platform::PcmBlockBytes(format);
    // The rest of the class counts in whole frames and takes avgBytesPerSec as one second, so the
    // header's figures must agree: 44100 Hz with a 4-byte block needs 176400 bytes a second, which
    // gives a buffer of 352800.
    if (block == 0 || f.blockAlign != block ||
        f.avgBytesPerSec != f.samplesPerSec * static_cast<uint32_t>(block))
        return 0;
    uint32_t half = f.avgBytesPerSec;
    platform::SoundBuffer* buffer = platform::SoundBuffer::Create(g_waveDevice, format, 2 * half,
                                                                  (g_waveFocus & SOUND_GLOBAL_FOCUS) != 0);
    if (!buffer) return 0;
    // The steps that can fail come before the old decoder is replaced, so a failure leaves it in
    // place.
    try {
        m_scratch.assign(half, 0);
    } catch (const std::bad_alloc&) {
        delete buffer;
        return 0;
    }
    delete m_decoder;
    m_decoder = owned.release();
    m_total = decoder->GetTotal();
    m_buffer = buffer;
    m_half = half;
    m_bytesPerSecond = f.avgBytesPerSec;
    m_blockAlign = f.blockAlign;
    m_streamLoop = 0;
    m_state = STREAM_STOPPED;
    return 1;
}

// Expects a stopped stream and fed on a frame boundary. The state has to be STREAM_PLAYING before
// FillHalf, which does nothing on a stopped stream. The first fill runs on the caller's thread,
// before the buffer plays and its position events call on the worker.
void CWaveStream::Start(int loop, int loopStartFrame, uint32_t fed) {
    m_refillTime = platform::TimeMs();
    m_fed = fed;
    if (fed >= m_total) return;
    if (!StartThread()) return;
    m_state = STREAM_PLAYING;
    m_streamLoop = loop;
    if (loop) m_loopStart = loopStartFrame;
    m_decoder->Seek(fed);
    // Until the worker fills half B, what plays before half A is the second that leads up to it.
    m_soundEnd = fed;
    MapHalf(0, fed, m_half, 0, m_half);
    // From fed 0 this start is minus one half; the position getters turn negative results into 0.
    MapHalf(1, static_cast<int64_t>(fed) - m_half, m_half, 0, m_half);
    MarkRefill(0);
    FillHalf(0);
    m_loop = 1;
    m_buffer->SetPosition(0);
    m_buffer->Play(true);
}

void CWaveStream::Play(int startFrame) {
    if (!m_buffer) return;
    // The product is taken in 64 bits because a large frame number times the block size can exceed
    // 32; once it is known to be below m_total, the cast loses nothing.
    uint64_t fed = static_cast<uint64_t>(startFrame < 0 ? 0 : startFrame) * m_blockAlign;
    if (fed >= m_total) return;
    Stop();
    Start(0, 0, static_cast<uint32_t>(fed));
}

void CWaveStream::PlayLoop(int loopStartFrame, int startFrame) {
    if (!m_buffer) return;
    if (loopStartFrame < 0) loopStartFrame = 0;
    uint64_t fed = static_cast<uint64_t>(startFrame < 0 ? 0 : startFrame) * m_blockAlign;
    // A start past the end falls back to the loop point: with 400000 bytes in 4-byte frames, start
    // frame 120000 (byte 480000) and loop frame 10000, play begins at byte 40000.
    if (fed >= m_total) fed = static_cast<uint64_t>(loopStartFrame) * m_blockAlign;
    if (fed >= m_total) return;
    Stop();
    Start(1, loopStartFrame, static_cast<uint32_t>(fed));
}

int CWaveStream::StartThread() {
    // Clears the previous worker and events first, as the loop below overwrites the pointers.
    StopThread();
    for (platform::Event*& e : m_events)
        e = new platform::Event(false, false);
    uint32_t offsets[2] = {0, m_half};
    if (!m_buffer->SetNotifications(offsets, m_events, 2, m_events[2])) {
        StopThread();
        return 0;
    }
    m_thread = new CWaveStreamThread(this);
    if (!m_thread->Start(0)) {
        StopThread();
        return 0;
    }
    return 1;
}

// Copes with a partly built set, so StartThread uses it to undo a failure. It deletes the worker
// object and so must not be called from the worker itself.
void CWaveStream::StopThread() {
    if (m_thread) {
        m_events[2]->Set();
        m_thread->Terminate();
        delete m_thread;
        m_thread = nullptr;
    }
    // The buffer holds pointers to the events, so it has to let go of them before they are
    // deleted.
    if (m_buffer) m_buffer->SetNotifications(nullptr, nullptr, 0, nullptr);
    for (platform::Event*& e : m_events) {
        delete e;
        e = nullptr;
    }
}

void CWaveStream::MapHalf(int half, int64_t start, uint32_t first, uint32_t period, uint32_t sound) {
    HalfMap& m = m_map[half];
    m.start = start;
    m.first = first;
    m.period = period;
    m.sound = sound;
}

// The refill of half has just been timed: the other half is the one playing from now on.
void CWaveStream::MarkRefill(int half) {
    const HalfMap& playing = m_map[1 - half];
    m_clockMap.start = playing.start.load();
    m_clockMap.first = playing.first.load();
    m_clockMap.period = playing.period.load();
    m_clockMap.sound = playing.sound.load();
    // Reads the refilled half's map, so MapHalf must have described that half already.
    m_clockNext = SoundAt(m_map[half], 0);
}

// Offsets past the sound answer with its last whole frame. With 4-byte frames, start 9000, first
// 400, period 200, sound 1000 and loop frame 100 (byte 400): x 300 gives 9300; x 700 is 300 past
// first, 100 into the second round, and gives 500; x 1200 is taken as 996 and gives 596.
int64_t CWaveStream::SoundAt(const HalfMap& m, uint32_t x) const {
    const int64_t start = m.start.load();
    const uint32_t sound = m.sound.load() / m_blockAlign * m_blockAlign;
    if (sound == 0) return start;
    if (x >= sound) x = sound - m_blockAlign;
    const uint32_t first = m.first.load();
    if (x < first) return start + x;
    uint32_t into = x - first;
    const uint32_t period = m.period.load();
    if (period > 0) into %= period;
    return static_cast<int64_t>(m_loopStart) * m_blockAlign + into;
}

void CWaveStream::FillHalf(uint32_t offset) {
    if (!m_buffer || !m_decoder || m_state.load() == STREAM_STOPPED) return;
    const uint32_t h = m_half;
    const int half = offset == 0 ? 0 : 1;
    uint8_t* s = m_scratch.data();
    // 8-bit PCM is unsigned with its middle at 0x80; wider samples are signed and rest at 0.
    const uint8_t silence = m_buffer->GetFormat().bits == 8 ? 0x80 : 0;
    const int64_t lastFrame = m_soundEnd >= m_blockAlign ? m_soundEnd - m_blockAlign : 0;
    // The sound has already been written to its end; further halves are silent and map to the last
    // frame, so the reported position holds there.
    if (m_state.load() == STREAM_ENDING) {
        m_buffer->Silence(offset, h);
        MapHalf(half, lastFrame, 0, 0, 0);
        ++m_refills;
        return;
    }
    uint32_t fed = m_fed.load();
    // The half holds the rest of the sound when it ends inside it, or when the decoder comes up short
    // of the length the stream declared (a damaged page, a last granule that claims too much): then
    // its end is the sound's end, or the track would play on in silence and never reach the total.
    const bool inside = static_cast<uint64_t>(fed) + h <= m_total;
    // With halves of 176400 and a total of 400000, the third refill starts at 352800 and wants
    // only the remaining 47200. A sound that ends exactly on a half's edge wants 0 at the next
    // refill.
    const uint32_t want = inside ? h : m_total - fed;
    uint32_t filled = m_decoder->Read(s, want);
    const uint32_t first = filled;
    uint32_t period = 0;
    bool timed = true;
    if (inside && filled == want) {
        m_fed = fed + filled;
        m_refillTime = platform::TimeMs();
        m_soundEnd = static_cast<int64_t>(fed) + filled;
    } else if (m_streamLoop) {
        // A loop shorter than the half comes round as often as it takes to fill it.
        const uint64_t loopAt = static_cast<uint64_t>(m_loopStart) * m_blockAlign;
        uint64_t newFed = static_cast<uint64_t>(fed) + filled;
        // The test against m_total also keeps the subtraction below from wrapping when the loop
        // point lies past the end.
        while (filled < h && loopAt < m_total) {
            m_decoder->Seek(static_cast<uint32_t>(loopAt));
            newFed = loopAt;
            uint32_t more = h - filled;
            if (more > m_total - loopAt) more = static_cast<uint32_t>(m_total - loopAt);
            uint32_t got = m_decoder->Read(s + filled, more);
            // The first pass gives the length of a round. If the half's end cuts that pass short,
            // no offset in the half reaches the period and the modulo in SoundAt changes nothing.
            if (period == 0) period = got;
            filled += got;
            newFed += got;
            // A decoder that delivers nothing after the seek would otherwise keep this loop going
            // for ever.
            if (got == 0) break;
        }
        m_fed = static_cast<uint32_t>(newFed);
        m_refillTime = platform::TimeMs();
        if (filled > 0) m_soundEnd = static_cast<int64_t>(newFed);
    } else {
        // What a short decoder delivered still counts as fed; a sound that ends where it declared
        // leaves fed where it was.
        if (inside) {
            m_fed = fed + filled;
            m_refillTime = platform::TimeMs();
        } else {
            timed = false;
        }
        if (filled > 0) m_soundEnd = static_cast<int64_t>(fed) + filled;
        // A stop made meanwhile stays a stop.
        int playing = STREAM_PLAYING;
        m_state.compare_exchange_strong(playing, STREAM_ENDING);
    }
    if (filled < h) std::memset(s + filled, silence, h - filled);
    m_buffer->Write(offset, s, h);
    // When nothing was filled m_soundEnd has not moved, so the lastFrame taken at the top still
    // holds.
    if (filled > 0) {
        MapHalf(half, fed, first, period, filled);
    } else {
        MapHalf(half, lastFrame, 0, 0, 0);
    }
    // m_clockMap and m_refillTime belong together: the play time adds the time since the one to
    // what the other describes, so a refill that left the time alone must leave the map alone too.
    if (timed) MarkRefill(half);
    ++m_refills;
}

void CWaveStream::Stop() {
    if (!m_buffer || m_state.load() == STREAM_STOPPED) return;
    // Set before the buffer stops, so that a worker woken by it finds the stream stopped and
    // neither refills nor waits on.
    m_state = STREAM_STOPPED;
    m_buffer->Stop();
    StopThread();
}

void CWaveStream::Pause() {
    if (!m_buffer) return;
    int state = m_state.load();
    if (state != STREAM_PLAYING && state != STREAM_ENDING) return;
    // Read before Stop, since GetPlayPosition answers 0 without a worker; STREAM_PAUSED is set
    // after it, since Stop writes its own state.
    m_pausePosition = GetPlayPosition();
    Stop();
    m_state = STREAM_PAUSED;
}

void CWaveStream::Resume() {
    if (!m_buffer) return;
    Stop();
    if (m_streamLoop == 1) {
        PlayLoop(m_loopStart, 0);
    } else {
        Play(0);
    }
}

void CWaveStream::Release() {
    Stop();
    // Stop returns early on a stopped stream, so the worker and events are cleared here in any
    // case.
    StopThread();
    if (m_buffer) {
        m_buffer->Stop();
        delete m_buffer;
        m_buffer = nullptr;
    }
    // The decoder reads from m_file and so goes first.
    delete m_decoder;
    m_decoder = nullptr;
    delete m_file;
    m_file = nullptr;
    m_state = STREAM_STOPPED;
}

// Both positions are those of the sound heard: the play time estimates how far into its half the
// cursor is from the time of the last refill, the play position reads the cursor.
int CWaveStream::GetPlayTimeMs() {
    if (!m_thread || !m_buffer || m_bytesPerSecond == 0 || m_blockAlign == 0) return 0;
    // The unsigned difference stays right when the millisecond count wraps. It is capped at one
    // second, the length of a half.
    uint32_t since = platform::TimeMs() - m_refillTime.load();
    if (since > 1000) since = 1000;
    // Scaled in frames to stay on a frame boundary: 250 ms of a 176400-byte half with 4-byte
    // frames is 11025 frames, or byte 44100. A full second gives m_half, which is answered by
    // m_clockNext.
    const uint32_t x =
        static_cast<uint32_t>(static_cast<uint64_t>(since) * (m_half / m_blockAlign) / 1000) * m_blockAlign;
    const int64_t at = x < m_half ? SoundAt(m_clockMap, x) : m_clockNext.load();
    const int64_t ms = at * 1000 / m_bytesPerSecond;
    return ms < 0 ? 0 : static_cast<int>(ms);
}

int CWaveStream::GetPlayPosition() {
    if (!m_thread || !m_buffer || m_blockAlign == 0 || m_half == 0) return 0;
    uint32_t cursor = m_buffer->GetPosition() / m_blockAlign * m_blockAlign;
    const int half = cursor >= m_half ? 1 : 0;
    // Cursor 200000 with halves of 176400 is offset 23600 of half B; if that half starts at byte
    // 176400 of the sound, the answer is byte 200000, frame 50000 at 4 bytes each.
    const int64_t position = SoundAt(m_map[half], cursor - half * m_half) / m_blockAlign;
    return position < 0 ? 0 : static_cast<int>(position);
}
