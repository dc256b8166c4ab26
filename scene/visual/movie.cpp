/*
 * Opens a movie from the system pack, starts it and copies its frames straight into the frame
 * surface. Create ends in Kill when the player cannot start or open the movie; otherwise Update
 * polls the player and hands due frames to ShowFrame, which presents them itself. The object owns
 * the player and frees it in Release or, failing that, in the destructor.
 */
#include "scene/visual/movie.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/draw/draw.h"
#include "engine/draw/surface.h"
#include "engine/movie/dshow.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"

// 6400 is 100 percent times the top setting 64, so 100 and 64 give 256, and 50 and 32 give 64.
int MovieVolume(int percent, int bgmVolume) {
    const int64_t v = int64_t(percent) * bgmVolume * 256 / 6400;
    return int(std::clamp<int64_t>(v, 0, 256));
}

CMovie::~CMovie() {
    delete player;
}

void CMovie::Create(ObjectParams* params) {
    state = 0;
    g_movie = this;
    // Both buffers black, so that nothing of the scene shows around or before the first frame.
    for (int i = 0; i < 2; ++i) {
        if (g_frameSurface) g_frameSurface->Clear();
        if (g_draw) g_draw->Present();
    }
    player = new CDShow;
    if (!player->Init()) {
        Kill();
        return;
    }
    const char* name = params ? params->text : nullptr;
    if (!player->OpenPack(g_systemPack, name, g_system.screenWidth, g_system.screenHeight)) {
        Kill();
        return;
    }
    const int volume = params ? params->word[MOVIE_WORD_VOLUME] : 100;
    const int start = params ? params->word[MOVIE_WORD_START] : 0;
    player->SetVolume(MovieVolume(volume, g_config.bgmVolume));
    player->Seek(std::max(0, start));
    player->Run();
}

void CMovie::Update() {
    if (state != 0 || !player || dead) return;
    // Read before the frame is taken, so a frame that comes with the end is still shown before
    // Kill.
    const int ended = player->IsComplete();
    if (const uint32_t* frame = player->TakeFrame()) ShowFrame(frame, player->Width(), player->Height());
    if (ended) Kill();
}

void CMovie::ShowFrame(const uint32_t* pixels, int width, int height) {
    if (!g_frameSurface || !g_frameSurface->Lock()) return;
    uint32_t* out = g_frameSurface->GetPixels();
    if (out) {
        const int w = std::min(width, g_frameSurface->GetWidth());
        const int h = std::min(height, g_frameSurface->GetHeight());
        const int pitch = g_frameSurface->GetPitch();
        // Pitch counts pixels, not bytes. A larger movie is cropped at the right and bottom, not
        // scaled.
        for (int y = 0; y < h; ++y)
            std::memcpy(out + size_t(y) * pitch, pixels + size_t(y) * width, size_t(w) * 4);
    }
    g_frameSurface->Unlock();
    if (g_draw) g_draw->Present();
}

void CMovie::Release() {
    delete player;
    player = nullptr;
    // A movie created after this one keeps its place.
    if (g_movie == this) g_movie = nullptr;
}
