#pragma once
// CWave: one sound decoded whole into a sound buffer, played once or looped, stopped, paused and
// resumed, with a volume on the program's 0..256 scale. Sound effects, voices and system sounds are
// CWaves; music streams through the subclass CWaveStream. Every operation on a CWave without a buffer
// (no device, or nothing loaded) does nothing.

#include <cstdint>
#include <string>

#include "engine/util/base.h"

class CFile;
class CPack;
namespace platform {
class SoundBuffer;
}

// Delay and interval in milliseconds, the tap count, and the start and end gains in 1/256.
struct EchoParams {
    int32_t delay;
    int32_t interval;
    int32_t count;
    int32_t startGain;
    int32_t endGain;
};

class CWave : public CBase {
public:
    CWave() = default;
    ~CWave() override;
    CWave(const CWave&) = delete;
    CWave& operator=(const CWave&) = delete;

    virtual void Release();
    virtual void Play();
    virtual void PlayLoop();
    virtual void Stop();
    virtual void Pause();
    virtual void Resume();

    int Load(CPack* pack, const char* name, const EchoParams* echo);
    int LoadFromFile(CFile* stream, const EchoParams* echo);
    // 0 without a buffer (and v is not kept), else 1.
    int SetVolume(int v);
    int GetVolume() const { return m_volume; }
    int IsPlaying();

    platform::SoundBuffer* GetBuffer() { return m_buffer; }
    uint32_t GetBytesPerSecond() const { return m_bytesPerSecond; }
    uint16_t GetBlockAlign() const { return m_blockAlign; }
    int GetLoop() const { return m_loop; }

protected:
    // LoadFromFile; why a sound no decoder plays goes to refusal, and what a WAVE file cut short lacks
    // to cutShort (each when given).
    int LoadRefused(CFile* stream, const EchoParams* echo, std::string* refusal, std::string* cutShort);

    platform::SoundBuffer* m_buffer = nullptr;
    int m_loop = 0;
    int m_volume = 0;
    uint32_t m_bytesPerSecond = 0;
    uint16_t m_blockAlign = 0;
};

struct WaveFormat;
// Applies an echo to decoded PCM (mono 8- or 16-bit only; other sounds are left as they are): the
// result replaces data and bytes. 0 when the echo would make the sound larger than the program allows.
int ApplyEcho(const WaveFormat& format, const EchoParams& echo, uint8_t*& data, uint32_t& bytes);
