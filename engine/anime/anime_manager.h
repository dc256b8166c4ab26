#pragma once
// CAnimeManager: the cache of .ani animations. Each animation is loaded once per pack and name and
// shared; its sheet comes from the picture cache, one reference per animation however many users
// share it. The cache owns what it hands out and destroys an animation when its last user gives it
// back.

#include <cstdint>

#include "engine/util/list.h"

class CAnime;
class CPack;
class CSurfaceManager;

struct AnimeEntry {
    CAnime* anime;  // owned by the cache
    CPack* pack;
    char name[64];
    int32_t refs;
};

class CAnimeManager {
public:
    enum { BUCKETS = 1024 };

    explicit CAnimeManager(CSurfaceManager* surfaces);
    virtual ~CAnimeManager();
    CAnimeManager(const CAnimeManager&) = delete;
    CAnimeManager& operator=(const CAnimeManager&) = delete;

    // Clears, keeps the picture cache, makes the empty buckets. 1.
    int Init(CSurfaceManager* surfaces);
    // The shared animation of a pack member, NULL when it is missing or not a well-formed .ani (then
    // no sheet reference is kept).
    CAnime* Get(CPack* pack, const char* name, int kind);
    // Gives back one reference; at 0 the sheet goes back to the picture cache and the animation is
    // deleted. NULL and animations the cache does not hold are ignored.
    void Release(CAnime* anime);
    // Every animation, whatever its count, with its sheet reference; then the buckets.
    void Clear();
    // The sum of all reference counts.
    int GetTotalRefs();

private:
    CSurfaceManager* m_surfaces = nullptr;
    CList* m_buckets = nullptr;  // BUCKETS lists of AnimeEntry
};

// The program's one animation cache, made at start-up over g_surfaceManager.
extern CAnimeManager* g_animeManager;
