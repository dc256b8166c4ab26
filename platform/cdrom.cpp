/*
 * Finds where the disc with a given volume label is mounted by joining two system listings: the
 * label links under /dev/disk/by-label and the mount table. Both sides are resolved to real device
 * paths, since a label entry is a link and the names would not match as written.
 */
#include "platform/cdrom.h"

#include <strings.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file.h"

namespace platform {

namespace {

// Undoes the \xNN and \NNN escapes of udev labels and of /proc/self/mounts.
std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The length test makes sure that all three characters after the backslash exist; a
        // shorter tail is copied unchanged. Both \x20 and \040 become a space.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            out += static_cast<char>(std::strtol(text.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        } else if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7') {
            out += static_cast<char>(std::strtol(text.substr(i + 1, 3).c_str(), nullptr, 8));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Gives an empty string when the path cannot be resolved.
std::string RealPath(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

}  // namespace

// Returns 1 with the mount point and a trailing slash in root; on failure returns 0, with root
// empty if it has room.
int FindCdRoot(const char* label, char* root, size_t size) {
    if (root && size > 0) root[0] = '\0';
    if (!label || !*label || !root || size == 0) return 0;
    std::vector<FolderEntry> labels;
    if (!ListFolder("/dev/disk/by-label", labels)) return 0;
    FILE* mounts = std::fopen("/proc/self/mounts", "r");
    if (!mounts) return 0;
    struct Mount {
        std::string device, point;
    };
    std::vector<Mount> discs;
    char line[4096];
    while (std::fgets(line, sizeof line, mounts)) {
        char device[1024], point[2048], type[64];
        if (std::sscanf(line, "%1023s %2047s %63s", device, point, type) != 3) continue;
        if (std::strcmp(type, "iso9660") != 0 && std::strcmp(type, "udf") != 0) continue;
        discs.push_back({RealPath(device), Unescape(point)});
    }
    std::fclose(mounts);
    for (const FolderEntry& entry : labels) {
        if (strcasecmp(Unescape(entry.name).c_str(), label) != 0) continue;
        std::string device = RealPath("/dev/disk/by-label/" + entry.name);
        for (const Mount& disc : discs) {
            // An unresolved device is empty, and two empty paths would otherwise compare as equal.
            if (disc.device.empty() || disc.device != device) continue;
            std::string path = disc.point + "/";
            // The extra byte is the terminator; a path that does not fit is refused, not cut
            // short.
            if (path.size() + 1 > size) return 0;
            std::memcpy(root, path.c_str(), path.size() + 1);
            return 1;
        }
    }
    return 0;
}

}  // namespace platform
