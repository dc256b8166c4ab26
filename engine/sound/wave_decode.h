#pragma once
// The sound decoders: RIFF WAVE with PCM data, RIFF WAVE with Microsoft ADPCM data, and Ogg Vorbis. A
// decoder reads one sound from a CFile positioned at its start (it does not own the stream) and
// delivers PCM bytes in its output format: 16-bit, or for PCM files the file's own 8 or 16 bits.
//
// Every size a file declares is bounded by the bytes the stream holds before it is used, so a damaged
// file gives a failed Open or a short sound, never a huge allocation or an endless walk.

#include <cstdint>
#include <string>

#include "engine/util/base.h"

class CFile;

// The format record of a RIFF "fmt " chunk (its first 18 bytes), and the output format of a decoder.
struct WaveFormat {
    uint16_t formatTag;  // 1 PCM, 2 MS-ADPCM
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t extraSize;
};

enum { WAVE_FORMAT_PCM = 1, WAVE_FORMAT_MSADPCM = 2 };

class CWaveDecode : public CBase {
public:
    CWaveDecode() = default;
    CWaveDecode(const CWaveDecode&) = delete;
    CWaveDecode& operator=(const CWaveDecode&) = delete;

    virtual int Open(CFile* stream) { return 0; }
    // Bytes delivered into buffer, at most count.
    virtual uint32_t Read(void* buffer, uint32_t count) { return 0; }
    // To a PCM byte position from the start of the sound.
    virtual int Seek(uint32_t position) { return 0; }

    const WaveFormat& GetFormat() const { return m_format; }
    // PCM bytes the decoder will deliver at most; the caller sizes its buffer by it.
    uint32_t GetTotal() const { return m_total; }
    // After a failed Open of a file in the decoder's own format: why it is not played (empty when the
    // file is of another format, which the next decoder may take).
    const std::string& GetRefusal() const { return m_refusal; }
    // After a successful Open of a WAVE file whose data chunk states more bytes than the file holds:
    // how much it lacks (the decoder delivers what is there). Empty otherwise.
    const std::string& GetCutShort() const { return m_cutShort; }

protected:
    // Open's answer for a file of the decoder's format that it cannot play.
    int Refuse(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Open's note of a data chunk that states more bytes than it holds.
    void NoteCutShort(uint32_t stated, uint32_t held);

    std::string m_refusal;
    std::string m_cutShort;
    CFile* m_stream = nullptr;
    WaveFormat m_format{};
    uint32_t m_dataSize = 0;
    uint32_t m_total = 0;
    uint64_t m_dataStart = 0;
};

class CWaveDecodePCM : public CWaveDecode {
public:
    int Open(CFile* stream) override;
    uint32_t Read(void* buffer, uint32_t count) override;
    int Seek(uint32_t position) override;
};

class CWaveDecodeADPCM : public CWaveDecode {
public:
    struct Channel {
        int delta;
        int predictor;
        int sample1;
        int sample2;
    };

    int Open(CFile* stream) override;
    // Decodes the whole data chunk (callers read a whole sound at once), at most count bytes of it.
    uint32_t Read(void* buffer, uint32_t count) override;
    int Seek(uint32_t position) override { return 0; }  // cannot seek

    static int DecodeNibble(Channel& channel, int code);
    int GetSamplesPerBlock() const { return m_samplesPerBlock; }

private:
    int m_samplesPerBlock = 0;
    int m_channels = 0;
};

class CWaveDecodeOgg : public CWaveDecode {
public:
    CWaveDecodeOgg();
    ~CWaveDecodeOgg() override;
    int Open(CFile* stream) override;
    uint32_t Read(void* buffer, uint32_t count) override;
    int Seek(uint32_t position) override;

private:
    struct Vorbis;
    Vorbis* m_vorbis = nullptr;
};

// Tries the decoders on the stream in the order the loaders use (PCM, Ogg Vorbis, and for a whole sound
// MS-ADPCM), putting the stream back to where it was before each; the first that opens it, or null.
// When none does, why goes to refusal: what a decoder found wrong with a file of its format, else
// whether the file is a damaged WAVE or Ogg file or no sound the player plays.
CWaveDecode* OpenWaveDecoder(CFile* stream, int whole, std::string* refusal);

// The RIFF walk shared by the WAVE decoders: checks "RIFF" .. "WAVE" (from the stream's position) when
// header is set, then skips chunks, with the pad byte after one of odd size, until one named id; its
// size, bounded by what the stream still holds, goes to size, and the size it states to stated. 0 when
// there is none or a chunk claims more bytes than remain.
int FindRiffChunk(CFile* stream, const char* id, uint32_t* size, int header, uint32_t* stated = nullptr);

// From the end of the body of a chunk of that size: past its pad byte when the size is odd, unless the
// file has none there and its next chunk (next, say) starts at once.
void SkipRiffPad(CFile* stream, uint32_t size, const char* next);
