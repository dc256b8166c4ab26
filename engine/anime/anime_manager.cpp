/*
 * Shares loaded animations between callers, counting references in hash buckets keyed by pack and
 * member name. A first Get checks the header, borrows the sheet it names from the picture cache,
 * loads the body and files an entry with one reference; later Gets only raise that count. Release
 * undoes this, handing the sheet back when the count runs out. The picture cache must therefore
 * outlive this one, or at least its last Clear.
 */
#include "engine/anime/anime_manager.h"

#include <string>

#include "engine/anime/anime.h"
#include "engine/anime/surface_manager.h"
#include "engine/file/file.h"
#include "engine/file/member_report.h"
#include "engine/file/pack.h"
#include "platform/codepage.h"

CAnimeManager* g_animeManager = nullptr;

CAnimeManager::CAnimeManager(CSurfaceManager* surfaces) {
    Init(surfaces);
}

CAnimeManager::~CAnimeManager() {
    Clear();
}

int CAnimeManager::Init(CSurfaceManager* surfaces) {
    // Runs before m_surfaces is replaced, so that sheets already held go back to the picture cache
    // they came from.
    Clear();
    m_surfaces = surfaces;
    m_buckets = new CList[BUCKETS];
    return 1;
}

CAnime* CAnimeManager::Get(CPack* pack, const char* name, int kind) {
    if (!m_buckets || !pack || !name) return nullptr;
    const int bucket = HashName(name);
    CList& list = m_buckets[bucket];
    for (void* p = list.GetFirst(); p; p = list.GetNext()) {
        AnimeEntry* entry = static_cast<AnimeEntry*>(p);
        // kind plays no part in the match: a caller asking for a cached animation with another
        // kind gets the sheet as the first caller loaded it.
        if (entry->pack == pack && SameMemberName(entry->name, name)) {
            entry->refs++;
            return entry->anime;
        }
    }

    // The header is checked (magic and counts) before the sheet it names is asked for.
    // Each failure is said under the animation's name, the sheet's too.
    AniHeader header;
    {
        CFile stream;
        if (!stream.OpenPack(pack, name)) {
            ReportUnusableMember(MEMBER_ANIMATION, pack, name,
                                 "it is damaged (its bytes cannot be read from its archive)");
            return nullptr;
        }
        if (!ReadAniHeader(&stream, &header)) {
            ReportUnusableMember(
                MEMBER_ANIMATION, pack, name,
                "it is damaged (its header is not an animation's, or its counts pass its end)");
            return nullptr;
        }
    }
    if (!m_surfaces) return nullptr;
    CSurface* sheet = nullptr;
    std::string sheetWhy;
    {
        // A sheet that cannot be used is said in the animation's line: what it is, where and why.
        MemberCapture capture;
        sheet = m_surfaces->LoadFromPack(pack, header.sheet, kind);
        sheetWhy = capture.Said();
    }
    if (!sheet) {
        // The picture cache can fail without a report, for instance when it has no buckets, so the
        // line still names the sheet.
        if (sheetWhy.empty()) sheetWhy = "\"" + platform::ToUtf8(header.sheet) + "\" is not shown";
        ReportUnusableMember(MEMBER_ANIMATION, pack, name, "its sheet " + sheetWhy);
        return nullptr;
    }
    CAnime* anime = new CAnime;
    if (!anime->Load(pack, name, sheet)) {
        ReportUnusableMember(MEMBER_ANIMATION, pack, name,
                             "it is damaged (its sprites or frames do not read)");
        delete anime;
        // The animation does not own its sheet, so the reference taken above has to be given back
        // by hand.
        m_surfaces->Release(sheet);
        return nullptr;
    }
    // The whole name is kept (cut to 63 bytes), so that names with a folder part share their entry too.
    AnimeEntry* entry = new AnimeEntry{anime, pack, {}, 1};
    platform::CopyText(entry->name, sizeof entry->name, name);
    list.AddTail(entry);
    return anime;
}

void CAnimeManager::Release(CAnime* anime) {
    if (!anime || !m_buckets) return;
    // An animation does not record its bucket, so all are searched. The pointer is only compared
    // until an entry matches, which is why an unknown one does no harm.
    for (int b = 0; b < BUCKETS; b++) {
        CList& list = m_buckets[b];
        for (void* p = list.GetFirst(); p; p = list.GetNext()) {
            AnimeEntry* entry = static_cast<AnimeEntry*>(p);
            if (entry->anime != anime) continue;
            if (--entry->refs <= 0) {
                list.Remove(entry);
                // The sheet is read from the animation, so this comes before the delete. After two
                // Gets the first Release leaves refs at 1 and the sheet untouched; the second gets
                // here.
                if (m_surfaces) m_surfaces->Release(anime->GetSheet());
                delete anime;
                delete entry;
            }
            return;
        }
    }
}

void CAnimeManager::Clear() {
    if (!m_buckets) return;
    for (int b = 0; b < BUCKETS; b++) {
        CList& list = m_buckets[b];
        for (void* p = list.GetFirst(); p; p = list.GetNext()) {
            AnimeEntry* entry = static_cast<AnimeEntry*>(p);
            // One sheet reference goes back per entry, whatever its refs, because Get took just
            // one when it loaded. Pointers that callers still hold are dead afterwards.
            if (m_surfaces) m_surfaces->Release(entry->anime->GetSheet());
            delete entry->anime;
            delete entry;
        }
    }
    delete[] m_buckets;
    m_buckets = nullptr;
}

int CAnimeManager::GetTotalRefs() {
    if (!m_buckets) return 0;
    int total = 0;
    for (int b = 0; b < BUCKETS; b++) {
        CList& list = m_buckets[b];
        for (void* p = list.GetFirst(); p; p = list.GetNext())
            total += static_cast<AnimeEntry*>(p)->refs;
    }
    return total;
}
