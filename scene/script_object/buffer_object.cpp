// Preloads: each holds one reference in its cache from Create to Release.

#include "scene/script_object/buffer_object.h"

#include "engine/anime/anime_manager.h"
#include "engine/anime/surface_manager.h"
#include "engine/file/member_report.h"
#include "engine/file/pack.h"
#include "engine/sound/wave_manager.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "scene/core/scene.h"

CObject* g_preloads[PRELOAD_SLOTS] = {};

namespace {

// A missing manager, pack or name gives null, so callers can pass a record's empty overlay name
// without testing it.
CSurface* Image(CPack* pack, const char* name) {
    return g_surfaceManager && pack && name && name[0] ? g_surfaceManager->LoadFromPack(pack, name, 1)
                                                       : nullptr;
}

}  // namespace

// Images, animations and sounds are named by the text; backgrounds and standing pictures are
// looked up by the id word as a table record. Nothing reports failure to the caller: a preload
// that finds nothing simply holds nothing.
void CBufferObject::Create(ObjectParams* params) {
    ObjectParams empty;
    // The default parameters stand in for null, so the code below can read the words without
    // further tests.
    if (!params) params = &empty;
    sound = nullptr;
    overlay = nullptr;
    const char* name = params->text ? params->text : "";
    const int record = params->word[ObjectParams::WORD_ID];
    switch (params->word[BUFFER_WORD_KIND]) {
        case PRELOAD_IMAGE:
            image = Image(g_systemPack, name);
            break;
        case PRELOAD_ANIME:
            if (g_animeManager && name[0]) anime = g_animeManager->Get(g_systemPack, name, 1);
            break;
        case PRELOAD_VISUAL:
            // The record number comes from the parameters, so it is checked against the table's
            // size before it is used as an index.
            if (g_visualTable && record >= 0 && record < g_tableRecords[TABLE_VISUAL]) {
                const VisualRecord& v = g_visualTable[record];
                image = Image(g_systemPack, v.image);
                overlay = Image(g_systemPack, v.overlay);
            }
            break;
        case PRELOAD_STAND:
            if (g_standTable && record >= 0 && record < g_tableRecords[TABLE_STAND]) {
                const StandRecord& s = g_standTable[record];
                // A standing picture holds two things at once, its animation and its overlay, both
                // from g_standPack; either may be absent.
                if (g_animeManager && s.ani[0]) anime = g_animeManager->Get(g_standPack, s.ani, 1);
                overlay = Image(g_standPack, s.overlay);
            }
            break;
        case PRELOAD_SOUND:
            if (g_waveManager && g_systemPack && name[0]) {
                MemberHome home("Se.pac");
                // The name is taken as given, where a sound played adds ".ogg" or ".wav": one not
                // found is said as not preloaded, not as not played (it may well play).
                if (g_systemPack->Find(name)) {
                    sound = g_waveManager->Get(g_systemPack, name, nullptr);
                } else {
                    ReportMissingMember(MEMBER_PRELOADED_SOUND, g_systemPack, name, {name});
                }
            }
            break;
        default:
            break;
    }
}

void CBufferObject::Release() {
    // Another preload may have taken the slot under the same id; the comparison keeps this release
    // from removing it.
    if (id >= 0 && id < PRELOAD_SLOTS && g_preloads[id] == this) g_preloads[id] = nullptr;
    if (g_surfaceManager) {
        g_surfaceManager->Release(image);
        g_surfaceManager->Release(overlay);
    }
    // The pointers are cleared so that a second call cannot give the same references back twice.
    image = overlay = nullptr;
    if (g_animeManager) g_animeManager->Release(anime);
    anime = nullptr;
    if (sound && g_waveManager) g_waveManager->Release(sound);
    sound = nullptr;
}
