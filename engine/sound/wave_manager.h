#pragma once
// CWaveManager: shares CWaves by archive and member name with reference counts, and gives all of them
// one master volume. The game keeps its system sounds and preloaded sounds here.

#include "engine/util/base.h"

class CList;
class CPack;
class CWave;
struct EchoParams;

struct WaveEntry {
    CWave* wave;  // owned
    CPack* pack;
    char name[64];  // a member name (at most 63 bytes)
    int refs;
};

class CWaveManager : public CBase {
public:
    CWaveManager();
    ~CWaveManager() override;
    CWaveManager(const CWaveManager&) = delete;
    CWaveManager& operator=(const CWaveManager&) = delete;

    int Init();
    // The cached sound of the same pack and name (A-Z = a-z), one more reference; else a new one loaded
    // at the master volume; NULL when it cannot be loaded, or its name does not fit an entry.
    CWave* Get(CPack* pack, const char* name, const EchoParams* echo);
    void Release(CWave* wave);
    void SetVolume(int v);
    int GetVolume() const { return m_volume; }
    void Clear();
    int GetCount() const;
    int GetRefs(CWave* wave) const;

private:
    CList* m_list = nullptr;
    int m_volume = 256;
};
