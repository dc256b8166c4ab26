/*
 * Lists the installed font families through fontconfig and tells by FreeType's unscaled advances
 * which are fixed pitch. ListFontFamilies folds the faces it is given into one entry for each
 * first family name, represented by the face nearest to regular upright, and only then passes that
 * face's file to MeasureFixedPitch. That opens the file in a FreeType library of its own for the
 * one call and leaves the verdict to FixedPitchFace, which takes a face already open.
 */
#include "platform/fonts.h"

#include "platform/fonts_pitch.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Half-width characters of very different natural widths, and full-width ones (hiragana A, ideograph
// one, full-width A): a proportional face gives the first group different advances.
const FT_ULong kHalfWidth[] = {'i', 'l', 'W', 'M', '0', 'A', '.'};
const FT_ULong kFullWidth[] = {0x3042, 0x4E00, 0xFF21};

// Glyph 0 is the font's missing-character glyph, so it counts as a failure rather than giving its
// advance. Unscaled loading gives design units and needs no size set on the face.
bool Advance(FT_Face face, FT_ULong code, FT_Fixed& advance) {
    FT_UInt glyph = FT_Get_Char_Index(face, code);
    if (glyph == 0) return false;
    return FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) == 0;
}

}  // namespace

// With a half-width advance of 500, full-width advances of 999 to 1001 pass.
bool FixedPitchFace(FT_Face face) {
    FT_Fixed half = 0;
    for (size_t i = 0; i < sizeof kHalfWidth / sizeof kHalfWidth[0]; ++i) {
        FT_Fixed a;
        // One absent half-width character rules the face out, while absent full-width ones are
        // passed over below as long as one is present.
        if (!Advance(face, kHalfWidth[i], a)) return false;
        if (i == 0) {
            half = a;
        } else if (a != half) {
            return false;
        }
    }
    // A zero advance would otherwise let zero-width full-width glyphs pass as twice the half.
    if (half <= 0) return false;
    bool anyFull = false;
    for (FT_ULong code : kFullWidth) {
        FT_Fixed a;
        if (!Advance(face, code, a)) continue;
        // Design units are integers; allow one unit of rounding in the font's own metrics.
        if (a < 2 * half - 1 || a > 2 * half + 1) return false;
        anyFull = true;
    }
    return anyFull;
}

bool MeasureFixedPitch(const std::string& file, int faceIndex) {
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) return false;
    bool result = false;
    FT_Face face;
    if (FT_New_Face(library, file.c_str(), faceIndex, &face) == 0) {
        result = FixedPitchFace(face);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return result;
}

bool ListFontFamilies(std::vector<FontFamily>& out, const char* language) {
    out.clear();
    // A configuration of our own, so that the default one the glyph fonts use is left alone.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return false;
    // An empty pattern matches every font; the object set names the properties the results carry,
    // so a property read below must be listed there.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_FILE, FC_INDEX, FC_FONTFORMAT,
                                            FC_LANG, FC_STYLE, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* set = FcFontList(config, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (!set) {
        FcConfigDestroy(config);
        return false;
    }

    struct Found {
        FontFamily family;
        std::string file;
        int index;
        int regularness;  // lower is closer to the regular upright face
    };
    std::vector<Found> found;
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        FcChar8* first = nullptr;
        // Guarantees that names[0] exists for the key, the search and the sort below.
        if (FcPatternGetString(p, FC_FAMILY, 0, &first) != FcResultMatch || !first) continue;
        FontFamily family;
        for (int k = 0;; ++k) {
            FcChar8* name = nullptr;
            if (FcPatternGetString(p, FC_FAMILY, k, &name) != FcResultMatch || !name) break;
            FcChar8* lang = nullptr;
            FontName n;
            n.name = reinterpret_cast<const char*>(name);
            if (FcPatternGetString(p, FC_FAMILYLANG, k, &lang) == FcResultMatch && lang)
                n.language = reinterpret_cast<const char*>(lang);
            family.names.push_back(n);
        }
        FcChar8* format = nullptr;
        family.trueType = FcPatternGetString(p, FC_FONTFORMAT, 0, &format) == FcResultMatch && format &&
                          std::strcmp(reinterpret_cast<const char*>(format), "TrueType") == 0;
        FcLangSet* langs = nullptr;
        // Only an exact match counts: a face for another territory of the same language does not.
        // A null or empty language leaves this false for every family, so none is measured.
        family.coversLanguage =
            language && *language && FcPatternGetLangSet(p, FC_LANG, 0, &langs) == FcResultMatch && langs &&
            FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(language)) == FcLangEqual;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
        FcPatternGetInteger(p, FC_INDEX, 0, &index);
        // These values stand when the face gives no plain number for the property.
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(p, FC_SLANT, 0, &slant);
        // Slant outweighs weight: bold upright scores 120, regular italic 1000, so the bold face
        // represents a family that has just those two.
        int regularness = std::abs(weight - FC_WEIGHT_REGULAR) + slant * 10;
        const std::string key = family.names[0].name;
        auto same = std::find_if(found.begin(), found.end(),
                                 [&key](const Found& f) { return f.family.names[0].name == key; });
        // On a tie the face found first stays. A closer face replaces the whole entry, so names,
        // coverage and format describe the same file that is measured.
        if (same == found.end()) {
            found.push_back({family, reinterpret_cast<const char*>(file), index, regularness});
        } else if (regularness < same->regularness) {
            *same = {family, reinterpret_cast<const char*>(file), index, regularness};
        }
    }
    // The names and paths were copied into strings above; the pointers read from the patterns end
    // with the set.
    FcFontSetDestroy(set);
    FcConfigDestroy(config);

    for (Found& f : found) {
        // Only faces that could be offered are measured; opening every face costs time.
        if (f.family.coversLanguage && f.family.trueType)
            f.family.fixedPitch = MeasureFixedPitch(f.file, f.index);
        out.push_back(f.family);
    }
    std::sort(out.begin(), out.end(),
              [](const FontFamily& a, const FontFamily& b) { return a.names[0].name < b.names[0].name; });
    return true;
}

}  // namespace platform
