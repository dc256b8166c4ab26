#pragma once
// CMovie: one movie played full screen by CDShow. While it exists (g_movie) the frame loop only updates
// and the scene draws nothing: each update polls the player, which waits a few milliseconds at most,
// and shows the frame that fell due. The object kills itself when the movie ends or cannot be opened;
// the script waits for it with SWAIT_MOVIE, and a click, decide or cancel kills it early.

#include "scene/core/object.h"

class CDShow;

// Creation record words of a movie: the volume in percent and the start position in milliseconds; the
// record's text is the movie's member name.
enum { MOVIE_WORD_VOLUME = 9, MOVIE_WORD_START = 10 };

class CMovie : public CObject {
public:
    ~CMovie() override;
    void Create(ObjectParams* params) override;
    void Release() override;
    void Update() override;

    CDShow* player = nullptr;

private:
    void ShowFrame(const uint32_t* pixels, int width, int height);
};

// The movie's level 0 .. 256: the volume in percent scaled by the music-volume setting (0 .. 64).
int MovieVolume(int percent, int bgmVolume);
