#pragma once
// CWaveStream: music, the one sound not decoded whole. Its buffer holds two seconds and is refilled one
// second (one half) at a time while it plays, from a PCM or Ogg Vorbis decoder over a pack member, by a
// worker thread of its own that the buffer's position events wake. It plays once or loops back to a
// loop point, starts at any sample frame, pauses, and reports its play time in milliseconds and its
// play position in sample frames.
//
// The worker decodes into memory of its own and only then copies the half into the buffer, so the
// mixer never waits on a decoder. The state it shares with the game is atomic.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/app/thread.h"
#include "engine/sound/wave.h"

class CWaveDecode;
class CWaveStream;
namespace platform {
class Event;
}

enum { STREAM_PLAYING = 0, STREAM_PAUSED = 1, STREAM_STOPPED = 2, STREAM_ENDING = 3 };

class CWaveStreamThread : public CThread {
public:
    explicit CWaveStreamThread(CWaveStream* stream) : m_stream(stream) {}
    ~CWaveStreamThread() override { Terminate(); }
    int Run() override;

private:
    CWaveStream* m_stream;
};

class CWaveStream : public CWave {
public:
    CWaveStream() = default;
    ~CWaveStream() override;

    void Release() override;
    void Stop() override;
    void Pause() override;
    void Resume() override;

    int Open(CPack* pack, const char* name);
    int OpenDecoder(CFile* stream);
    // Takes a decoder that is already open (tests stand in a decoder of their own); 1 or 0.
    int OpenWithDecoder(CWaveDecode* decoder);

    // The whole-sound Play and PlayLoop stay as CWave has them; the music plays through these.
    using CWave::Play;
    using CWave::PlayLoop;
    void Play(int startFrame);
    void PlayLoop(int loopStartFrame, int startFrame);

    int GetPlayTimeMs();
    int GetPlayPosition();

    int GetState() const { return m_state.load(); }
    int GetStreamLoop() const { return m_streamLoop; }
    int GetLoopStart() const { return m_loopStart; }
    int GetPausePosition() const { return m_pausePosition; }
    uint32_t GetFed() const { return m_fed.load(); }
    uint32_t GetTotal() const { return m_total; }
    // Halves refilled since the stream was opened (tests wait on it).
    int GetRefills() const { return m_refills.load(); }

    // Refills the half at offset (0 or one half) from the decoder; the worker's job.
    void FillHalf(uint32_t offset);

private:
    friend class CWaveStreamThread;
    // OpenDecoder; why no decoder takes the stream goes to refusal, and what a WAVE file cut short
    // lacks to cutShort (each when given).
    int OpenDecoderRefused(CFile* stream, std::string* refusal, std::string* cutShort);
    void Start(int loop, int loopStartFrame, uint32_t fed);
    int StartThread();
    void StopThread();
    struct HalfMap;
    // The byte of the sound that sits at offset x of a half as the map tells it.
    int64_t SoundAt(const HalfMap& map, uint32_t x) const;
    void MapHalf(int half, int64_t start, uint32_t first, uint32_t period, uint32_t sound);
    void MarkRefill(int half);

    CWaveDecode* m_decoder = nullptr;
    CPack* m_pack = nullptr;
    CWaveStreamThread* m_thread = nullptr;
    CFile* m_file = nullptr;
    platform::Event* m_events[3] = {};  // half A reached, half B reached, buffer stopped
    std::atomic<int> m_state{STREAM_STOPPED};
    int m_streamLoop = 0;
    int m_loopStart = 0;
    int m_pausePosition = 0;
    std::atomic<uint32_t> m_fed{0};
    uint32_t m_total = 0;
    std::atomic<uint32_t> m_refillTime{0};
    std::atomic<int> m_refills{0};
    uint32_t m_half = 0;  // one second of sound, in bytes
    // What each half holds, as bytes of the sound: from start, first bytes straight on; then from the
    // loop point, coming round every period bytes (0: once). Past its sound bytes the half is silence,
    // heard as the last frame of sound. fed alone runs ahead of the cursor by a half and more, and
    // jumps back to the loop point before the wrap is heard; the positions are read from these.
    struct HalfMap {
        std::atomic<int64_t> start{0};
        std::atomic<uint32_t> first{0};
        std::atomic<uint32_t> period{0};
        std::atomic<uint32_t> sound{0};
    };
    HalfMap m_map[2];
    // The play time counts on from the last refill: the half then playing, and the byte after it.
    HalfMap m_clockMap;
    std::atomic<int64_t> m_clockNext{0};
    int64_t m_soundEnd = 0;          // the byte after the last one of sound written (the worker's)
    std::vector<uint8_t> m_scratch;  // one half, decoded before it is copied in
};
