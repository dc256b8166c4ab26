/*
 * Keeps each loaded wave in a list entry with a reference count, so that requests for the same
 * pack and name share one wave. Get hands out a reference and Release takes one back, the last of
 * them deleting wave and entry. The walks all move the list's single cursor, so none may run
 * inside another. The list exists from Init until Clear, and without it lookups find nothing.
 */
#include "engine/sound/wave_manager.h"

#include <cstring>

#include "engine/sound/wave.h"
#include "engine/util/list.h"

namespace {

// Only A-Z is folded. The end test comes after the comparison, so "ab" against "abc" differs at
// the terminator and neither string is read past its end.
bool SameName(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
        char y = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (x != y) return false;
        if (!x) return true;
    }
}

}  // namespace

CWaveManager::CWaveManager() {
    Init();
}

CWaveManager::~CWaveManager() {
    Clear();
}

int CWaveManager::Init() {
    Clear();
    m_list = new CList;
    m_volume = 256;
    return 1;
}

CWave* CWaveManager::Get(CPack* pack, const char* name, const EchoParams* echo) {
    if (!m_list || !name) return nullptr;
    for (void* p = m_list->GetFirst(); p; p = m_list->GetNext()) {
        WaveEntry* entry = static_cast<WaveEntry*>(p);
        if (entry->pack == pack && SameName(entry->name, name)) {
            ++entry->refs;
            return entry->wave;
        }
    }
    // A longer name is no member of any archive; cut, it would stand for another name.
    if (std::strlen(name) >= sizeof(WaveEntry::name)) return nullptr;
    CWave* wave = new CWave;
    if (!wave->Load(pack, name, echo)) {
        delete wave;
        return nullptr;
    }
    // SetVolume reaches only listed waves, so a new one has to take the current volume before it
    // joins them.
    wave->SetVolume(m_volume);
    WaveEntry* entry = new WaveEntry{wave, pack, {}, 1};
    std::strcpy(entry->name, name);
    m_list->AddTail(entry);
    return wave;
}

void CWaveManager::Release(CWave* wave) {
    if (!wave || !m_list) return;
    for (void* p = m_list->GetFirst(); p; p = m_list->GetNext()) {
        WaveEntry* entry = static_cast<WaveEntry*>(p);
        if (entry->wave != wave) continue;
        if (--entry->refs <= 0) {
            // Remove moves the cursor this walk depends on, which is why the loop is left right
            // after it.
            m_list->Remove(entry);
            delete entry->wave;
            delete entry;
        }
        return;
    }
}

void CWaveManager::SetVolume(int v) {
    m_volume = v;
    if (!m_list) return;
    for (void* p = m_list->GetFirst(); p; p = m_list->GetNext())
        static_cast<WaveEntry*>(p)->wave->SetVolume(v);
}

void CWaveManager::Clear() {
    if (!m_list) return;
    while (m_list->GetCount() > 0) {
        WaveEntry* entry = static_cast<WaveEntry*>(m_list->GetFirst());
        m_list->Remove(entry);
        delete entry->wave;
        delete entry;
    }
    delete m_list;
    m_list = nullptr;
}

int CWaveManager::GetCount() const {
    return m_list ? m_list->GetCount() : 0;
}

int CWaveManager::GetRefs(CWave* wave) const {
    if (!m_list) return 0;
    for (void* p = m_list->GetFirst(); p; p = m_list->GetNext()) {
        WaveEntry* entry = static_cast<WaveEntry*>(p);
        if (entry->wave == wave) return entry->refs;
    }
    return 0;
}
