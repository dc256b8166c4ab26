// Loading a compiled script through the byte stream, kept apart from the machine itself.
#include <vector>

#include "engine/file/file.h"
#include "game/script/decode.h"

namespace {

// No compiled script comes near this; a larger file is refused before anything is allocated.
const uint64_t kMaxScriptBytes = 64u << 20;

}  // namespace

bool CDecode::Load(CFile* file) {
    Clear();
    if (!file || file->GetMode() == CFile::MODE_CLOSED) return false;
    uint64_t size = file->GetSize();
    uint64_t position = file->Tell();
    if (position > size || size - position > kMaxScriptBytes) return false;
    std::vector<uint8_t> image(static_cast<size_t>(size - position));
    size_t got = 0;
    while (got < image.size()) {
        uint32_t n = file->Read(image.data() + got, static_cast<uint32_t>(image.size() - got));
        if (n == 0) return false;
        got += n;
    }
    return LoadImage(image.data(), image.size());
}

bool CDecode::Load(const char* name, CPack* pack) {
    Clear();
    if (!name) return false;
    CFile file;
    int opened = pack ? file.OpenPack(pack, name) : file.Open(name);
    if (!opened) return false;
    bool ok = Load(&file);
    file.Close();
    return ok;
}
