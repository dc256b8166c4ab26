/*
 * Opens a movie by member name or host path and drives a platform::MoviePlayer for it. Both routes
 * drop the previous player first, hand the new one the sound device and focus flag published at
 * that moment, and end in Adopt, which takes ownership and records the frame size. The playback
 * calls forward to that player and return a fixed result when there is none.
 */
#include "engine/movie/dshow.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "engine/file/pack.h"
#include "engine/sound/dsound.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/movie.h"

namespace {
const int kPollMs = 4;
const size_t kPathBytes = 260;
}  // namespace

bool IsPlainMovieName(const char* name) {
    if (!name || !name[0]) return false;
    // Matches anywhere in the name, so "a..b" is refused as well.
    if (std::strstr(name, "..")) return false;
    for (size_t i = 0; name[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // A lead byte right before the terminator is not skipped as a pair, which would carry the
        // loop past the end.
        if (platform::IsLeadByte(c) && name[i + 1]) {
            ++i;  // a trail byte of 0x5C is part of its character, no separator
            continue;
        }
        if (c == '\\' || c == '/' || c == ':') return false;
    }
    return true;
}

CDShow::CDShow() = default;

CDShow::~CDShow() {
    Release();
}

int CDShow::Init() {
    m_player.reset();
    return 1;
}

namespace {

// Whether an entry is a loose file of its own rather than a member of an archive: the file holds just
// the member, under the member's name.
bool SameName(const char* a, const char* b) {
    for (;; ++a, ++b) {
        // Folds only ASCII A to Z; other bytes must match exactly.
        const char x = *a >= 'A' && *a <= 'Z' ? char(*a - 'A' + 'a') : *a;
        const char y = *b >= 'A' && *b <= 'Z' ? char(*b - 'A' + 'a') : *b;
        if (x != y) return false;
        if (!x) return true;
    }
}

bool IsLooseFile(const PackEntry& entry) {
    if (entry.mode != 0 || entry.offset != 0 || entry.size != entry.packedSize) return false;
    const size_t path = std::strlen(entry.path), name = std::strlen(entry.name);
    // The path needs at least one character before the name, or the index below would wrap. For
    // "mov\a.avi" and "a.avi" it is 9 - 5 - 1 = 3, the separator.
    if (path <= name) return false;
    const char before = entry.path[path - name - 1];
    return (before == '\\' || before == '/') && SameName(entry.path + path - name, entry.name);
}

}  // namespace

int CDShow::OpenPack(CPack* pack, const char* name, int width, int height) {
    m_player.reset();
    if (!pack || !IsPlainMovieName(name)) return 0;
    // A loose file in a registered folder first, as the player reads it by its path; then a member
    // stored in an archive, read in place.
    PackEntry* member = nullptr;
    // The scan goes on after a stored member is found, because a loose file later in the list
    // still wins. Among stored members the first one counts.
    for (PackEntry* entry : pack->GetEntries()) {
        if (!SameName(entry->name, name)) continue;
        if (IsLooseFile(*entry)) {
            char path[kPathBytes] = {};
            platform::CopyText(path, sizeof path, entry->path);
            // Final either way: if the loose file cannot be played, no archive member is tried.
            return OpenFile(platform::HostPath(path).c_str(), width, height);
        }
        // Only mode 0 will do, since the player reads the bytes in place and nothing unpacks them.
        if (!member && entry->mode == 0) member = entry;
    }
    if (!member) return 0;
    platform::File file;
    if (!pack->OpenDirect(member, file)) return 0;
    std::string error;
    // The window limits the player to the member's own bytes within the archive, and the file
    // handle moves into it.
    platform::MoviePlayer* player = platform::MoviePlayer::Open(
        platform::FileWindowSource(std::move(file), member->offset, member->size), g_waveDevice, width,
        height, &error, (g_waveFocus & SOUND_GLOBAL_FOCUS) != 0);
    return Adopt(player, width, height);
}

int CDShow::OpenFile(const char* hostPath, int width, int height) {
    m_player.reset();
    if (!hostPath) return 0;
    std::string error;
    platform::MoviePlayer* player = platform::MoviePlayer::Open(hostPath, g_waveDevice, width, height, &error,
                                                                (g_waveFocus & SOUND_GLOBAL_FOCUS) != 0);
    return Adopt(player, width, height);
}

int CDShow::Adopt(platform::MoviePlayer* player, int width, int height) {
    // Null means the open failed; the old player is already gone, and the recorded size stays
    // unchanged.
    if (!player) return 0;
    m_player.reset(player);
    m_width = width;
    m_height = height;
    return 1;
}

void CDShow::SetVolume(int v) {
    // Call after opening: without a player the value is only stored, and a later open does not
    // apply it.
    m_attenuation = VolumeToAttenuation(v);
    if (m_player) m_player->SetVolume(m_attenuation);
}

int CDShow::Seek(int milliseconds) {
    return m_player && m_player->Seek(milliseconds) ? 1 : 0;
}

int CDShow::Run() {
    if (!m_player) return 0;
    m_player->Run();
    return 1;
}

int CDShow::IsComplete() {
    // No player counts as complete, so a caller waiting for the end does not wait forever.
    return m_player ? m_player->Poll(kPollMs) : 1;
}

const uint32_t* CDShow::TakeFrame() {
    return m_player ? m_player->TakeFrame() : nullptr;
}

void CDShow::Release() {
    m_player.reset();
}
