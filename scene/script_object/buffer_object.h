#pragma once
// CBufferObject: a preload. It keeps a picture, an animation, a background, a standing picture or a
// sound loaded in its cache while it lives, so that later uses find it ready. It neither updates nor
// draws.

#include "game/object.h"

enum { BUFFER_WORD_KIND = 9 };

// The sound cache that a sound preload holds its sound in. The sound system installs it; until it does,
// a sound preload loads nothing.
struct PreloadSoundCache {
    void* (*get)(const char* name);  // the sound of the system pack, NULL when it cannot be read
    void (*release)(void* sound);
};
extern PreloadSoundCache g_preloadSounds;

class CBufferObject : public CObject {
public:
    void Create(ObjectParams* params) override;
    void Release() override;

    void* sound = nullptr;  // a sound of g_preloadSounds
    CSurface* overlay = nullptr;
};

// The live preload slots.
enum { PRELOAD_SLOTS = 100 };
extern CObject* g_preloads[PRELOAD_SLOTS];
