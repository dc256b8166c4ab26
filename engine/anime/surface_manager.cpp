/*
 * Keeps pictures in hash buckets with reference counts, whether they come from a pack, a program
 * resource, a file or are created blank. Loads go through LoadShared, which returns a matching
 * entry or makes a surface and files it; created surfaces go through CreatePrivate and are not
 * shared. The two concrete managers differ in the surface class they supply through NewSurface. A
 * surface carries its bucket number, which must be the bucket its entry is filed in, since Release
 * looks nowhere else.
 */
#include "engine/anime/surface_manager.h"

#include "engine/draw/d3d_surface.h"
#include "engine/draw/memory_surface.h"
#include "engine/file/pack.h"
#include "platform/codepage.h"

CSurfaceManager* g_surfaceManager = nullptr;

// Member names compare with A-Z equal to a-z, as the pack index compares them.
int SameMemberName(const char* a, const char* b) {
    for (;; a++, b++) {
        unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca + 32);
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb + 32);
        // Tested before the end check, so a name that is only the start of the other fails here:
        // "tre" against "Tree" compares 0 with 'e'. Past this line both bytes are equal, and one
        // zero means both names ended.
        if (ca != cb) return 0;
        if (ca == 0) return 1;
    }
}

namespace {

// Surfaces end here whether they were cached or failed to load. This Release is the surface's own,
// not the manager's, and has no reference count to look at.
void Destroy(CSurface* surface) {
    surface->Release();
    delete surface;
}

}  // namespace

CSurfaceManager::~CSurfaceManager() {
    Clear();
}

int CSurfaceManager::Init() {
    Clear();
    m_buckets = new CList[BUCKETS];
    return 1;
}

void CSurfaceManager::Clear() {
    if (!m_buckets) return;
    for (int b = 0; b < BUCKETS; b++) {
        CList& list = m_buckets[b];
        for (void* p = list.GetFirst(); p; p = list.GetNext()) {
            SurfaceEntry* entry = static_cast<SurfaceEntry*>(p);
            // Counts are ignored, so surfaces still in use go too, and their users must not touch
            // them again.
            Destroy(entry->surface);
            delete entry;
        }
    }
    delete[] m_buckets;
    m_buckets = nullptr;
}

void CSurfaceManager::Append(int bucket, Source source, CSurface* surface, CPack* pack, const char* name,
                             int id) {
    // The count starts at 1 for the caller that is about to receive the surface.
    SurfaceEntry* entry = new SurfaceEntry{surface, pack, id, {}, 1, source};
    platform::CopyText(entry->name, sizeof entry->name, name ? name : "");
    m_buckets[bucket].AddTail(entry);
}

CSurface* CSurfaceManager::LoadShared(Source source, CPack* pack, const char* name, int id, int kind) {
    if (!m_buckets) return nullptr;
    if (source != SOURCE_RESOURCE && !name) return nullptr;
    if (source == SOURCE_PACK && !pack) return nullptr;
    // A resource id picks its bucket by its low ten bits, so 6 and 1030 both land in bucket 6 and
    // the full id tells them apart below. The mask also brings negative ids into 0 .. 1023.
    const int bucket = source == SOURCE_RESOURCE ? (id & 0x3FF) : HashName(name);
    CList& list = m_buckets[bucket];
    for (void* p = list.GetFirst(); p; p = list.GetNext()) {
        SurfaceEntry* entry = static_cast<SurfaceEntry*>(p);
        // Keeps a file and a pack member of the same name apart, and passes over private surfaces,
        // whose stored name is empty.
        if (entry->source != source) continue;
        bool same = source == SOURCE_RESOURCE ? entry->resourceId == id
                                              : entry->pack == pack && SameMemberName(entry->name, name);
        if (same) {
            // kind is not compared, so the surface keeps the kind of its first load.
            entry->refs++;
            return entry->surface;
        }
    }
    CSurface* surface = NewSurface();
    surface->SetCacheBucket(bucket);
    int loaded = source == SOURCE_PACK       ? surface->LoadFromPack(pack, name, kind)
                 : source == SOURCE_RESOURCE ? surface->LoadFromResource(id, kind)
                                             : surface->LoadFromFile(name, kind);
    // A failed load leaves no entry behind, so the next request for it tries again.
    if (!loaded) {
        Destroy(surface);
        return nullptr;
    }
    Append(bucket, source, surface, source == SOURCE_PACK ? pack : nullptr,
           source == SOURCE_RESOURCE ? "" : name, id);
    return surface;
}

CSurface* CSurfaceManager::CreatePrivate(int width, int height, int kind) {
    if (!m_buckets) return nullptr;
    CSurface* surface = NewSurface();
    if (!surface->Create(width, height, CreateKind(kind))) {
        Destroy(surface);
        return nullptr;
    }
    // (width + height) mod 1024, taken into 0 .. 1023 whatever the signs.
    const int bucket = int(((int64_t(width) + height) % BUCKETS + BUCKETS) % BUCKETS);
    // 640 x 480 gives 1120 and so bucket 96; a sum of -5 gives 1019. The sum is taken in 64 bits
    // so that large sizes cannot overflow it.
    surface->SetCacheBucket(bucket);
    Append(bucket, SOURCE_PRIVATE, surface, nullptr, "", 0);
    return surface;
}

void CSurfaceManager::Release(CSurface* surface) {
    if (!surface || !m_buckets) return;
    // The bucket is read from the surface itself, which saves searching them all but means the
    // pointer must still be alive, even when the cache turns out not to hold it.
    const int bucket = surface->GetCacheBucket();
    if (bucket < 0 || bucket >= BUCKETS) return;
    CList& list = m_buckets[bucket];
    for (void* p = list.GetFirst(); p; p = list.GetNext()) {
        SurfaceEntry* entry = static_cast<SurfaceEntry*>(p);
        if (entry->surface != surface) continue;
        if (--entry->refs <= 0) {
            list.Remove(entry);
            Destroy(entry->surface);
            delete entry;
        }
        return;
    }
}

int CSurfaceManager::GetTotalRefs() {
    if (!m_buckets) return 0;
    int total = 0;
    for (int b = 0; b < BUCKETS; b++) {
        CList& list = m_buckets[b];
        for (void* p = list.GetFirst(); p; p = list.GetNext())
            total += static_cast<SurfaceEntry*>(p)->refs;
    }
    return total;
}

// ---------------------------------------------------------------------------------------------------

CSurface* CMemorySurfaceManager::LoadFromPack(CPack* pack, const char* name, int kind) {
    return LoadShared(SOURCE_PACK, pack, name, 0, kind);
}

CSurface* CMemorySurfaceManager::LoadFromResource(int id, int kind) {
    return LoadShared(SOURCE_RESOURCE, nullptr, nullptr, id, kind);
}

CSurface* CMemorySurfaceManager::LoadFromFile(const char* path, int kind) {
    return LoadShared(SOURCE_FILE, nullptr, path, 0, kind);
}

CSurface* CMemorySurfaceManager::Create(int width, int height, int kind) {
    return CreatePrivate(width, height, kind);
}

CSurface* CMemorySurfaceManager::NewSurface() {
    return new CMemorySurface;
}

// The requested kind is ignored for created surfaces; loaded ones pass theirs on unchanged.
int CMemorySurfaceManager::CreateKind(int) {
    return SK_TEXTURE;
}

CSurface* CD3DSurfaceManager::LoadFromPack(CPack* pack, const char* name, int kind) {
    return LoadShared(SOURCE_PACK, pack, name, 0, kind);
}

CSurface* CD3DSurfaceManager::LoadFromResource(int id, int kind) {
    return LoadShared(SOURCE_RESOURCE, nullptr, nullptr, id, kind);
}

CSurface* CD3DSurfaceManager::LoadFromFile(const char* path, int kind) {
    return LoadShared(SOURCE_FILE, nullptr, path, 0, kind);
}

CSurface* CD3DSurfaceManager::Create(int width, int height, int kind) {
    return CreatePrivate(width, height, kind);
}

// Allocated with new because Destroy ends it with delete.
CSurface* CD3DSurfaceManager::NewSurface() {
    return new CD3DSurface;
}
