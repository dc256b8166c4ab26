#include "engine/movie/dshow.h"

#include <cstdio>
#include <cstring>
#include <string>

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
    if (std::strstr(name, "..")) return false;
    for (size_t i = 0; name[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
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

int CDShow::OpenPack(CPack* pack, const char* name, int width, int height) {
    if (!pack || !IsPlainMovieName(name)) return 0;
    char path[kPathBytes] = {};
    if (!pack->GetPath(path, name)) return 0;
    return OpenFile(platform::HostPath(path).c_str(), width, height);
}

int CDShow::OpenFile(const char* hostPath, int width, int height) {
    m_player.reset();
    if (!hostPath) return 0;
    std::string error;
    platform::MoviePlayer* player =
        platform::MoviePlayer::Open(hostPath, g_waveDevice, width, height, &error);
    if (!player) return 0;
    m_player.reset(player);
    m_width = width;
    m_height = height;
    return 1;
}

void CDShow::SetVolume(int v) {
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
    return m_player ? m_player->Poll(kPollMs) : 1;
}

const uint32_t* CDShow::TakeFrame() {
    return m_player ? m_player->TakeFrame() : nullptr;
}

void CDShow::Release() {
    m_player.reset();
}
