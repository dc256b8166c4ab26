#pragma once
// Whether a FreeType face is fixed pitch by its measured advances, for the font list and the glyphs.

#include <ft2build.h>
#include FT_FREETYPE_H

namespace platform {

// Several half-width letters and digits share one advance, and the full-width characters the face has
// take two of them.
bool FixedPitchFace(FT_Face face);

}  // namespace platform
