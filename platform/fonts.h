#pragma once
// The installed font families, as the settings' font list needs them: every name a family carries
// (with its language), whether it is fixed pitch, whether it covers Japanese and whether it is TrueType.

#include <string>
#include <vector>

namespace platform {

struct FontName {
    std::string name;      // UTF-8
    std::string language;  // "ja", "en", ... or empty
};

struct FontFamily {
    std::vector<FontName> names;  // the family's first name comes first
    bool fixedPitch =
        false;              // measured: the half-width letters share one advance, two of them one full-width
    bool japanese = false;  // covers the Japanese character set
    bool trueType = false;
};

// Every family once, sorted by its first name. False when the font configuration cannot be read.
bool ListFontFamilies(std::vector<FontFamily>& out);

// Whether the face in a font file (and face index within it) is fixed pitch by measured advances:
// several half-width letters and digits share one advance, and two of them make the advance of a
// full-width character. False also when the file cannot be read or lacks those characters.
bool MeasureFixedPitch(const std::string& file, int faceIndex);

}  // namespace platform
