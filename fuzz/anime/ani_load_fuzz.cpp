// The .ani reader on arbitrary bytes: the input is read as an animation over a small sheet; every
// animation's first, last and a middle tick are looked up, drawn plain, stretched and rotated, and hit
// tested.
#include <cstddef>
#include <cstdint>

#include "engine/anime/anime.h"
#include "engine/anime/rotation.h"
#include "engine/draw/memory_surface.h"
#include "engine/file/file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Statics are set up once per process and shared by all inputs; "|| true" makes the
    // initialiser true whatever the call returns.
    static bool tables = InitRotationTables(64, 64) || true;
    (void)tables;
    static CMemorySurface* sheet = [] {
        CMemorySurface* s = new CMemorySurface;
        s->Create(32, 32, SK_TEXTURE);
        // A checkerboard of opaque grey and zero pixels: (0,0) is zero and (1,0) grey, so
        // neighbouring pixels always differ.
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++)
                s->SetPixel(x, y, (x + y) & 1 ? 0xFF808080u : 0);
        return s;
    }();
    static CMemorySurface* target = [] {
        CMemorySurface* s = new CMemorySurface;
        s->Create(64, 64, SK_TEXTURE);
        return s;
    }();

    CFile stream;
    if (size == 0 || !stream.OpenMemory(data, size)) return 0;
    CAnime anime;
    if (!anime.LoadStream(&stream, "fuzz.ani", sheet)) {
        // A refused file must leave no animations or sprites behind; the trap turns a breach into
        // a crash the fuzzer records.
        if (anime.GetAnimeCount() != 0 || anime.GetSpriteCount() != 0) __builtin_trap();
        return 0;
    }
    // The cap bounds the time one input can take.
    const int animations = anime.GetAnimeCount() < 64 ? anime.GetAnimeCount() : 64;
    for (int a = 0; a < animations; a++) {
        const int total = anime.GetTotalTicks(a);
        // A total of 10 tries ticks 0, 5, 9 and 10, the last one past the end. A total of 0 tries
        // 0 and -1, and neither may yield a sprite.
        for (int tick : {0, total / 2, total - 1, total}) {
            CSprite* sprite = anime.GetSprite(a, tick);
            if ((sprite != nullptr) != (tick >= 0 && tick < total)) __builtin_trap();
            // The calls from here on also get the ticks without a sprite and their results go
            // unchecked; they only have to return without a crash.
            anime.Draw(target, 32, 32, a, tick, DM_COPY, 256);
            anime.DrawAlphaStretch(target, 32, 32, 384, 128, a, tick, DM_BLEND | DM_MIRROR, 128);
            anime.DrawRotated(target, 32, 32, 12345, 256, 256, a, tick, DM_COPY | DM_FLIP, 256);
            anime.HitTestCell(30, 30, 32, 32, a, tick);
            Rect r;
            anime.GetCellRect(&r, 32, 32, a, tick);
        }
    }
    return 0;
}
