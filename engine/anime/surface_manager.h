#pragma once
// CSurfaceManager: the cache of pictures. Scene objects ask it for images by pack and member name and
// give them back when they are released; it counts references and destroys a surface when its last
// user gives it back. It also makes the objects' private work surfaces (never shared). The variants
// differ only in the kind of surface they make: CMemorySurfaceManager makes memory surfaces.

#include <cstdint>

#include "engine/util/list.h"

class CPack;
class CSurface;

// 1 when two member names are equal with A-Z taken as a-z, as the pack index compares them.
int SameMemberName(const char* a, const char* b);

struct SurfaceEntry {
    CSurface* surface;  // owned by the cache
    CPack* pack;        // the index it came from; NULL for other sources
    int resourceId;
    char name[64];
    int32_t refs;
    int32_t source;  // CSurfaceManager::Source: how lookups may find it
};

class CSurfaceManager {
public:
    enum { BUCKETS = 1024 };

    CSurfaceManager() = default;
    virtual ~CSurfaceManager();
    CSurfaceManager(const CSurfaceManager&) = delete;
    CSurfaceManager& operator=(const CSurfaceManager&) = delete;

    // A shared image from a pack member (names equal without regard to A-Z case, from the same index
    // object), NULL when it cannot be read.
    virtual CSurface* LoadFromPack(CPack* pack, const char* name, int kind) = 0;
    // A shared image from a bitmap resource of the program.
    virtual CSurface* LoadFromResource(int id, int kind) = 0;
    // A shared image from a loose file.
    virtual CSurface* LoadFromFile(const char* path, int kind) = 0;
    // A new private surface of width x height, NULL when it cannot be made.
    virtual CSurface* Create(int width, int height, int kind) = 0;
    // Clears, then makes the empty buckets. 1.
    virtual int Init();
    // Destroys every surface and entry, whatever its count, and the buckets.
    virtual void Clear();
    // Gives back one reference; NULL and surfaces the cache does not hold are ignored.
    virtual void Release(CSurface* surface);
    // The sum of all reference counts.
    virtual int GetTotalRefs();

    enum Source { SOURCE_PACK, SOURCE_RESOURCE, SOURCE_FILE, SOURCE_PRIVATE };

protected:
    // A fresh empty surface of the variant's kind.
    virtual CSurface* NewSurface() = 0;
    // The kind the variant asks Create for, given the caller's.
    virtual int CreateKind(int kind) { return kind; }

    // The shared lookup and load of the three picture sources.
    CSurface* LoadShared(Source source, CPack* pack, const char* name, int id, int kind);
    // The shared part of Create.
    CSurface* CreatePrivate(int width, int height, int kind);

private:
    void Append(int bucket, Source source, CSurface* surface, CPack* pack, const char* name, int id);

    CList* m_buckets = nullptr;  // BUCKETS lists of SurfaceEntry
};

// The variant of the software back-end: every surface is a CMemorySurface; Create always asks for
// SK_TEXTURE (memory surfaces ignore the kind).
class CMemorySurfaceManager : public CSurfaceManager {
public:
    CSurface* LoadFromPack(CPack* pack, const char* name, int kind) override;
    CSurface* LoadFromResource(int id, int kind) override;
    CSurface* LoadFromFile(const char* path, int kind) override;
    CSurface* Create(int width, int height, int kind) override;

protected:
    CSurface* NewSurface() override;
    int CreateKind(int kind) override;
};

// The variant of the accelerated back-end: every surface is a CD3DSurface on the back-end's device,
// made with the kind the caller gives.
class CD3DSurfaceManager : public CSurfaceManager {
public:
    CSurface* LoadFromPack(CPack* pack, const char* name, int kind) override;
    CSurface* LoadFromResource(int id, int kind) override;
    CSurface* LoadFromFile(const char* path, int kind) override;
    CSurface* Create(int width, int height, int kind) override;

protected:
    CSurface* NewSurface() override;
};

// The program's one picture cache, made at start-up after the drawing back-end.
extern CSurfaceManager* g_surfaceManager;
