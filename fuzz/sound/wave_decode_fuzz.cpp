// The sound decoders on arbitrary bytes: each decoder opens the input on its own and reads what it
// says it holds, then the input is loaded whole as the game loads a sound (every decoder in turn, onto
// a sound device that nothing pulls from) and streamed for a few refills.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/file/file.h"
#include "engine/sound/dsound.h"
#include "engine/sound/wave.h"
#include "engine/sound/wave_decode.h"
#include "engine/sound/wave_stream.h"
#include "platform/sound.h"

namespace {

template <class Decoder>
void Decode(const uint8_t* data, size_t size) {
    CFile stream;
    if (!stream.OpenMemory(data, size)) return;
    Decoder decoder;
    if (!decoder.Open(&stream)) return;
    // A whole sound's bytes are bounded by what its file holds (four times it for MS-ADPCM); a Vorbis
    // length is read a piece at a time, as the loader does.
    uint32_t total = decoder.GetTotal();
    if (total > size * 4 + 64 && total > (1u << 22)) total = 1u << 22;
    std::vector<uint8_t> out(total ? total : 1);
    if (decoder.Read(out.data(), total) > total) __builtin_trap();
    decoder.Seek(total / 2);
    decoder.Read(out.data(), total / 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CDSound* device = [] {
        platform::OpenSoundDevice(true);
        CDSound* d = new CDSound;
        d->Init(nullptr, 0);
        return d;
    }();
    (void)device;
    if (size == 0) return 0;
    Decode<CWaveDecodePCM>(data, size);
    Decode<CWaveDecodeADPCM>(data, size);
    Decode<CWaveDecodeOgg>(data, size);

    CFile stream;
    if (!stream.OpenMemory(data, size)) return 0;
    CWave wave;
    if (wave.LoadFromFile(&stream, nullptr)) {
        wave.Play();
        int16_t out[256 * 2];
        platform::MixSound(g_waveDevice, out, 256);
    }
    CFile music;
    if (!music.OpenMemory(data, size)) return 0;
    CWaveStream stream2;
    if (stream2.OpenDecoder(&music)) {
        stream2.PlayLoop(0, 0);
        stream2.Release();
    }
    return 0;
}
