#pragma once
// CBufferObject: a preload. It keeps a picture, an animation, a background, a standing picture or a
// sound loaded in its cache while it lives, so that later uses find it ready. It neither updates nor
// draws.

#include "scene/core/object.h"

enum { BUFFER_WORD_KIND = 9 };

class CWave;

class CBufferObject : public CObject {
public:
    void Create(ObjectParams* params) override;
    void Release() override;
    // It draws nothing.
    bool AddDrawState(DrawState&) override { return true; }

    CWave* sound = nullptr;  // held in g_waveManager
    CSurface* overlay = nullptr;
};

// The live preload slots.
enum { PRELOAD_SLOTS = 100 };
extern CObject* g_preloads[PRELOAD_SLOTS];
