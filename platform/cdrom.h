#pragma once
// Finding the game's disc: the mount point of the first mounted optical disc (ISO 9660 or UDF) whose
// volume label matches.

#include <cstddef>

namespace platform {

// Writes the disc's root (its mount point with a trailing slash) into root and returns 1 when a
// mounted disc carries label, compared without regard to case; otherwise root := "" and 0. A root
// that does not fit in size bytes counts as not found.
int FindCdRoot(const char* label, char* root, size_t size);

}  // namespace platform
