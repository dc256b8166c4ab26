#pragma once
// CDShow: plays one movie file full screen for the movie object: opened by pack and member name, its
// volume and start position set, then run and polled once per frame; each poll waits a few
// milliseconds at most, and the frame that fell due is taken and shown by the caller. The movie is a
// loose file of a folder registered with the pack, or else a member stored in an archive.

#include <cstdint>
#include <memory>

class CPack;

namespace platform {
class MoviePlayer;
}

class CDShow {
public:
    CDShow();
    virtual ~CDShow();
    CDShow(const CDShow&) = delete;
    CDShow& operator=(const CDShow&) = delete;

    // 1: ready to open a movie.
    int Init();
    // Finds the member in pack (a loose file first, then a stored member of an archive) and opens it
    // for frames of width x height. 0 when the name is not a plain member name (a path, an absolute
    // name, ".."), neither holds it, or it cannot be played.
    int OpenPack(CPack* pack, const char* name, int width, int height);
    int OpenFile(const char* hostPath, int width, int height);
    // The volume law of the sound objects: v of 0 .. 256.
    void SetVolume(int v);
    // Before Run: the start position.
    int Seek(int milliseconds);
    int Run();
    // Waits at most 4 ms; 1 once the movie has ended (or broke off at damage in the file).
    int IsComplete();
    // The frame that fell due since the last call, width x height 0xAARRGGBB pixels; null when none.
    const uint32_t* TakeFrame();
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void Release();

    // The volume in hundredths of a decibel last given to the player (tests).
    int Attenuation() const { return m_attenuation; }

private:
    int Adopt(platform::MoviePlayer* player, int width, int height);

    std::unique_ptr<platform::MoviePlayer> m_player;
    int m_width = 0;
    int m_height = 0;
    int m_attenuation = 0;
};

// A movie's member name as the script gives it: a plain name, no folder, nothing absolute, no "..".
bool IsPlainMovieName(const char* name);
