#pragma once
// The installed font families, as the settings' font list needs them: every name a family carries
// (with its language), whether it is fixed pitch, whether it covers a language and whether it is
// TrueType.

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
        false;  // measured: the half-width letters share one advance, two of them one full-width
    bool coversLanguage = false;  // fontconfig counts the asked language ("ja", "zh-cn") as covered
    bool trueType = false;
};

// Every family once, sorted by its first name, with its coverage of language (fontconfig's language
// name). Only faces that cover it are measured for their pitch. False when the font configuration
// cannot be read.
bool ListFontFamilies(std::vector<FontFamily>& out, const char* language);

// Whether the face in a font file (and face index within it) is fixed pitch by measured advances:
// several half-width letters and digits share one advance, and two of them make the advance of a
// full-width character. False also when the file cannot be read or lacks those characters.
bool MeasureFixedPitch(const std::string& file, int faceIndex);

}  // namespace platform

namespace platform {

// Glyph pictures in the way the game's text asks for them: a face named as the game names it (a
// Windows face name from the settings or the data, UTF-8), a cell height that is the font's full
// height (OS/2 win ascent + descent), a width that is the advance of a half-width character, and gray
// levels 0 .. 64. Faces and their sizes are opened once and kept until ReleaseGlyphFonts.
struct GlyphImage {
    int width = 0;  // black box
    int height = 0;
    int originX = 0;  // left edge of the box from the pen
    int originY = 0;  // top edge of the box above the baseline
    int advance = 0;
    std::vector<unsigned char> levels;  // width x height, rows top to bottom, 0 .. 64
};

class GlyphFont;

// The face for faceName (through the alias table of Windows face names, then as an installed family),
// or the default face of language ("ja", "zh-cn") when neither is installed; the fallback is reported
// once per name on stderr. weight 700 or more emboldens a face that has no bold of its own. NULL when no
// face exists at all or the size is unusable (height 1 .. 1024, width 0 .. 1024; 0 keeps the face's
// own proportions).
// The font stays valid until ReleaseGlyphFonts, or until 64 other sizes have been asked for since.
GlyphFont* GetGlyphFont(const char* faceName, const char* language, int cellHeight, int width, int weight);
// The font of the installed face that holds a Unicode character the named faces lack: the first in
// fontconfig's order for language whose character set has it and that gives its outline (a bitmap-only
// or colour face is passed over). NULL when no installed face holds it. The installed faces are sorted
// once per language, and each language and code point is looked up once.
GlyphFont* GetGlyphFontFor(unsigned long codePoint, const char* language, int cellHeight, int width,
                           int weight);
// The picture of one Unicode character. False when the face cannot render it (out stays empty). Each
// font keeps the pictures of the last few hundred characters it made. fullCell: the character is a
// double-byte one of the code page in a cell of that many pixels, which it takes whatever the face
// gives it (dashes and rules reach its edges); 0 for a character drawn as the face has it.
bool RenderGlyph(GlyphFont* font, unsigned long codePoint, GlyphImage* out, int fullCell = 0);
// The cell metrics of a font: ascent above the baseline, and the whole height.
int GlyphFontAscent(const GlyphFont* font);
int GlyphFontHeight(const GlyphFont* font);
// The file and face index a font was opened from (tests compare with FreeType's own rendering).
std::string GlyphFontFile(const GlyphFont* font, int* faceIndex);
// The FreeType sizes the font asks for, in 26.6 pixels (tests).
void GlyphFontCharSize(const GlyphFont* font, long* charWidth, long* charHeight, bool* emboldened);
// The face files, in order, that GetGlyphFontFor looks in for language, in place of the installed faces
// (every face of each file; tests). An empty list goes back to the installed faces.
void SetStandInFaces(const char* language, const std::vector<std::string>& files);
// Closes every face and forgets every resolved name and character (not the files set above).
void ReleaseGlyphFonts();
// How many faces have been opened since start (each is opened once; tests).
int GlyphFaceOpenCount();
// How many characters have been looked up in the installed faces' character sets (tests).
int GlyphHolderLookupCount();
// How many sizes are kept now (tests).
int GlyphFontSizeCount();

// The family the alias table gives for a Windows face name in a language; NULL when it has none.
const char* FontAlias(const char* faceName, const char* language);

}  // namespace platform
