// The glyph fonts against FreeType's own rendering of the same face and size: the gray levels, the
// origin and the advance, the GDI cell metrics, the alias table and the fallback, faces opened once.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "platform/codepage.h"
#include "platform/fonts.h"
#include "tests/support/test_support.h"

namespace {

const char kMsGothic[] = "\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";

struct Reference {
    int width = 0, height = 0, left = 0, top = 0, advance = 0;
    std::vector<unsigned char> levels;
};

// FreeType's load-and-render of one glyph at the sizes the font asked for, levels mapped to 0 .. 64.
Reference RenderWithFreeType(const platform::GlyphFont* font, unsigned long code) {
    Reference r;
    int index = 0;
    std::string file = platform::GlyphFontFile(font, &index);
    long cw = 0, ch = 0;
    bool bold = false;
    platform::GlyphFontCharSize(font, &cw, &ch, &bold);
    FT_Library library;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    EXPECT_EQ(FT_New_Face(library, file.c_str(), index, &face), 0);
    FT_Set_Char_Size(face, cw, ch, 72, 72);
    FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_NO_BITMAP);
    if (bold) {
        FT_Pos strength = FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / 24;
        FT_Outline_Embolden(&face->glyph->outline, strength);
        face->glyph->advance.x += strength;
    }
    FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
    const FT_Bitmap& b = face->glyph->bitmap;
    r.width = static_cast<int>(b.width);
    r.height = static_cast<int>(b.rows);
    r.left = face->glyph->bitmap_left;
    r.top = face->glyph->bitmap_top;
    r.advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            r.levels.push_back(static_cast<unsigned char>((b.buffer[y * b.pitch + x] * 64 + 127) / 255));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return r;
}

TEST(GlyphFont, MatchesFreeTypeRenderingOfTheSameFace) {
    struct Case {
        const char* face;
        const char* language;
        unsigned long code;
        int cellHeight, width, weight;
    } cases[] = {
        {kMsGothic, "ja", 0x3042, 24, 11, 400},  // hiragana A
        {kMsGothic, "ja", 0x6F22, 24, 11, 900},  // an ideograph, heavy
        {kMsGothic, "ja", 'g', 32, 15, 900},     // a descender
        {"SimSun", "zh-cn", 0x4E2D, 24, 11, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        platform::GlyphFont* font =
            platform::GetGlyphFont(c.face, c.language, c.cellHeight, c.width, c.weight);
        ASSERT_NE(font, nullptr);
        platform::GlyphImage image;
        ASSERT_TRUE(platform::RenderGlyph(font, c.code, &image));
        Reference ref = RenderWithFreeType(font, c.code);
        EXPECT_EQ(image.width, ref.width);
        EXPECT_EQ(image.height, ref.height);
        EXPECT_EQ(image.originX, ref.left);
        EXPECT_EQ(image.originY, ref.top);
        EXPECT_EQ(image.advance, ref.advance);
        EXPECT_EQ(image.levels, ref.levels);
        int top = 0;
        for (unsigned char level : image.levels) {
            EXPECT_LE(level, 64);
            if (level > top) top = level;
        }
        EXPECT_EQ(top, 64);  // a solid stroke reaches the top level
    }
}

TEST(GlyphFont, CellHeightIsTheWholeWinHeightAndWidthTheHalfAdvance) {
    platform::GlyphFont* font = platform::GetGlyphFont(kMsGothic, "ja", 24, 11, 400);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(platform::GlyphFontHeight(font), 24);
    int index = 0;
    std::string file = platform::GlyphFontFile(font, &index);
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, file.c_str(), index, &face), 0);
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    ASSERT_NE(os2, nullptr);
    const int win = os2->usWinAscent + os2->usWinDescent;
    EXPECT_NEAR(platform::GlyphFontAscent(font), 24.0 * os2->usWinAscent / win, 0.5);
    // A digit advances by the width asked for (11 pixels), to the rounding of its outline.
    platform::GlyphImage digit;
    ASSERT_TRUE(platform::RenderGlyph(font, '0', &digit));
    EXPECT_NEAR(digit.advance, 11, 1);
    // A full-width character advances by two half widths.
    platform::GlyphImage full;
    ASSERT_TRUE(platform::RenderGlyph(font, 0x3042, &full));
    EXPECT_NEAR(full.advance, 22, 1);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

std::string FamilyOf(const std::string& file) {
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) return "";
    FT_Face face;
    std::string family;
    if (FT_New_Face(library, file.c_str(), 0, &face) == 0) {
        family = face->family_name ? face->family_name : "";
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return family;
}

TEST(GlyphFont, AliasesAndFallbackFindTheLanguageFaces) {
    EXPECT_STREQ(platform::FontAlias(kMsGothic, "ja"), "IPAGothic");
    EXPECT_STREQ(platform::FontAlias("simsun", "zh-cn"), "WenQuanYi Zen Hei Mono");
    EXPECT_EQ(platform::FontAlias("Arial", "ja"), nullptr);
    platform::GlyphFont* ja = platform::GetGlyphFont(kMsGothic, "ja", 20, 9, 400);
    platform::GlyphFont* fallback = platform::GetGlyphFont("No Such Face 123", "ja", 20, 9, 400);
    platform::GlyphFont* zh = platform::GetGlyphFont("SimSun", "zh-cn", 20, 9, 400);
    ASSERT_NE(ja, nullptr);
    ASSERT_NE(fallback, nullptr);
    ASSERT_NE(zh, nullptr);
    EXPECT_EQ(FamilyOf(platform::GlyphFontFile(ja, nullptr)), "IPAGothic");
    EXPECT_EQ(platform::GlyphFontFile(fallback, nullptr), platform::GlyphFontFile(ja, nullptr));
    EXPECT_NE(platform::GlyphFontFile(zh, nullptr).find("wqy"), std::string::npos);
    platform::GlyphImage image;
    EXPECT_TRUE(platform::RenderGlyph(zh, 0x6587, &image));
    EXPECT_GT(image.width, 0);
}

TEST(GlyphFont, FacesAndSizesAreOpenedOnce) {
    platform::ReleaseGlyphFonts();  // well inside the bound on kept sizes
    platform::GlyphFont* a = platform::GetGlyphFont(kMsGothic, "ja", 26, 12, 900);
    ASSERT_NE(a, nullptr);
    const int opened = platform::GlyphFaceOpenCount();
    platform::GlyphImage image;
    for (unsigned long code = 0x3042; code < 0x3060; ++code)
        platform::RenderGlyph(a, code, &image);
    EXPECT_EQ(platform::GetGlyphFont(kMsGothic, "ja", 26, 12, 900), a);
    // Another size of the same face shares the face.
    platform::GlyphFont* b = platform::GetGlyphFont("MS Gothic", "ja", 16, 7, 900);
    ASSERT_NE(b, nullptr);
    platform::RenderGlyph(b, 0x3042, &image);
    platform::RenderGlyph(a, 0x3042, &image);
    EXPECT_EQ(platform::GlyphFaceOpenCount(), opened);
    EXPECT_EQ(platform::GetGlyphFont(kMsGothic, "ja", 0, 12, 900), nullptr);
}

TEST(GlyphFont, AKeptPictureIsTheRenderedOneAcrossSizesAndAFullCache) {
    platform::ReleaseGlyphFonts();
    platform::GlyphFont* a = platform::GetGlyphFont(kMsGothic, "ja", 24, 11, 900);
    platform::GlyphFont* b = platform::GetGlyphFont(kMsGothic, "ja", 16, 7, 900);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    auto same = [](const platform::GlyphImage& x, const platform::GlyphImage& y) {
        return x.width == y.width && x.height == y.height && x.originX == y.originX &&
               x.originY == y.originY && x.advance == y.advance && x.levels == y.levels;
    };
    platform::GlyphImage first, small, again, image;
    ASSERT_TRUE(platform::RenderGlyph(a, 0x6F22, &first));  // an ideograph
    ASSERT_TRUE(platform::RenderGlyph(b, 0x6F22, &small));
    EXPECT_FALSE(same(first, small));  // each size keeps its own
    ASSERT_TRUE(platform::RenderGlyph(a, 0x6F22, &again));
    EXPECT_TRUE(same(first, again));
    // More characters than a font keeps: the picture comes out the same when it is made again.
    for (unsigned long code = 0x4E00; code < 0x4E00 + 1200; ++code)
        platform::RenderGlyph(a, code, &image);
    ASSERT_TRUE(platform::RenderGlyph(a, 0x6F22, &again));
    EXPECT_TRUE(same(first, again));
    EXPECT_EQ(RenderWithFreeType(a, 0x6F22).levels, again.levels);
}

TEST(GlyphFont, SizesAskedForByTheDataAreKeptWithinABound) {
    const int opened = platform::GlyphFaceOpenCount();
    for (int height = 1; height <= 99; ++height)
        for (int width = 1; width <= 3; ++width) {
            platform::GlyphFont* font = platform::GetGlyphFont(kMsGothic, "ja", height, width, 900);
            ASSERT_NE(font, nullptr);
            platform::GlyphImage image;
            platform::RenderGlyph(font, 0x3042, &image);
        }
    EXPECT_LE(platform::GlyphFontSizeCount(), 64);
    EXPECT_LE(platform::GlyphFaceOpenCount(), opened + 1);
}

// A bitmap-only face (BDF) whose one glyph is the n-ary summation.
const char kBitmapSummation[] =
    "STARTFONT 2.1\nFONT -zeral-bitmap-medium-r-normal--8-80-75-75-c-80-iso10646-1\nSIZE 8 75 75\n"
    "FONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 5\nFAMILY_NAME \"Zeral Bitmap\"\nFONT_ASCENT 8\n"
    "FONT_DESCENT 0\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS 1\n"
    "STARTCHAR summation\nENCODING 8721\nSWIDTH 1000 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n"
    "FE\n80\n40\n20\n40\n80\nFE\n00\nENDCHAR\nENDFONT\n";

// The faces a character is looked for in, in order: one that holds it but gives no outline (a
// bitmap-only face) is passed over for the next one that holds it, and with no other none draws it; a
// face that covers the language comes before one listed ahead of it that does not; only the listed
// faces are looked in, until the list is emptied.
TEST(GlyphFont, AStandInFaceThatGivesNoOutlineIsPassedOverForTheNext) {
    struct InstalledFacesAfterwards {
        ~InstalledFacesAfterwards() {
            platform::SetStandInFaces("ja", {});
            platform::ReleaseGlyphFonts();
        }
    } restore;
    testsupport::TempDir dir;
    const std::string bitmap = dir.file("summation.bdf");
    std::ofstream(bitmap) << kBitmapSummation;
    platform::GlyphFont* vl = platform::GetGlyphFont("VL Gothic", "ja", 24, 11, 900);
    platform::GlyphFont* latin = platform::GetGlyphFont("DejaVu Sans", "ja", 24, 11, 900);
    ASSERT_NE(vl, nullptr);
    ASSERT_NE(latin, nullptr);
    const std::string japanese = platform::GlyphFontFile(vl, nullptr);
    const std::string dejavu = platform::GlyphFontFile(latin, nullptr);
    ASSERT_EQ(FamilyOf(dejavu), "DejaVu Sans");
    struct Case {
        std::vector<std::string> faces;
        std::string drawnBy;  // empty: none
    } cases[] = {
        {{bitmap, dejavu}, dejavu},
        {{dejavu, bitmap}, dejavu},
        {{bitmap}, ""},
        {{bitmap, dejavu, japanese}, japanese},
    };
    for (const Case& k : cases) {
        std::string list;
        for (const std::string& face : k.faces)
            list += face + " ";
        SCOPED_TRACE(list);
        platform::SetStandInFaces("ja", k.faces);
        EXPECT_EQ(platform::GetGlyphFontFor(0xAC00, "ja", 24, 11, 900), nullptr) << "Hangul: none of them";
        platform::GlyphFont* font = platform::GetGlyphFontFor(0x2211, "ja", 24, 11, 900);
        if (k.drawnBy.empty()) {
            EXPECT_EQ(font, nullptr);
            continue;
        }
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(platform::GlyphFontFile(font, nullptr), k.drawnBy);
        platform::GlyphImage image;
        EXPECT_TRUE(platform::RenderGlyph(font, 0x2211, &image, 24));
        EXPECT_GT(image.width, 6);
    }
    // An empty list goes back to the installed faces, of which one holds Hangul.
    platform::SetStandInFaces("ja", {});
    EXPECT_NE(platform::GetGlyphFontFor(0xAC00, "ja", 24, 11, 900), nullptr);
}

// Box-drawing rules from a face that stands in for the named ones with rules half as wide as the cell
// (DejaVu Sans Mono's): each stroke that reaches a side of the face's own box reaches that side of the
// cell, and the vertical stroke stands in the middle of the cell.
TEST(GlyphFont, AStandInFacesNarrowRulesReachTheirCellsEdgesAroundItsMiddle) {
    struct InstalledFacesAfterwards {
        ~InstalledFacesAfterwards() {
            platform::SetStandInFaces("ja", {});
            platform::ReleaseGlyphFonts();
        }
    } restore;
    platform::GlyphFont* mono = platform::GetGlyphFont("DejaVu Sans Mono", "ja", 24, 11, 900);
    ASSERT_NE(mono, nullptr);
    const std::string file = platform::GlyphFontFile(mono, nullptr);
    ASSERT_EQ(FamilyOf(file), "DejaVu Sans Mono");
    platform::SetStandInFaces("ja", {file});
    const struct {
        unsigned long code;
        bool left, right;  // its horizontal stroke reaches the cell's left, right edge
    } rules[] = {
        {0x253C, true, true},  {0x251C, false, true}, {0x2524, true, false}, {0x2502, false, false},
        {0x250C, false, true}, {0x2510, true, false}, {0x254B, true, true},  {0x2503, false, false},
    };
    for (int cell : {24, 32}) {
        for (const auto& rule : rules) {
            SCOPED_TRACE(std::to_string(cell) + " " + std::to_string(rule.code));
            platform::GlyphFont* font = platform::GetGlyphFontFor(rule.code, "ja", cell, cell / 2 - 1, 900);
            ASSERT_NE(font, nullptr);
            ASSERT_EQ(platform::GlyphFontFile(font, nullptr), file);
            platform::GlyphImage own, image;
            ASSERT_TRUE(platform::RenderGlyph(font, rule.code, &own));
            ASSERT_LE(own.advance * 2, cell + 2) << "the face's own rule is half as wide as the cell";
            ASSERT_TRUE(platform::RenderGlyph(font, rule.code, &image, cell));
            ASSERT_GT(image.width, 0);
            // The vertical stroke, along the bottom row; the horizontal one, along the row with most ink.
            const unsigned char* bottom =
                &image.levels[static_cast<size_t>((image.height - 1) * image.width)];
            double sum = 0, moment = 0;
            for (int x = 0; x < image.width; ++x) {
                sum += bottom[x];
                moment += bottom[x] * (image.originX + x + 0.5);
            }
            ASSERT_GT(sum, 0);
            EXPECT_NEAR(moment / sum, cell / 2.0, 1.0) << "the vertical stroke in the middle of the cell";
            int row = 0, most = 0;
            for (int y = 0; y < image.height; ++y) {
                const int inked =
                    static_cast<int>(std::count_if(&image.levels[static_cast<size_t>(y * image.width)],
                                                   &image.levels[static_cast<size_t>((y + 1) * image.width)],
                                                   [](unsigned char level) { return level >= 32; }));
                if (inked > most) most = inked, row = y;
            }
            const unsigned char* across = &image.levels[static_cast<size_t>(row * image.width)];
            int first = image.width, last = -1;
            for (int x = 0; x < image.width; ++x) {
                if (across[x] < 32) continue;
                first = std::min(first, x);
                last = x;
            }
            EXPECT_EQ(image.originX + first == 0, rule.left) << "the left edge";
            EXPECT_EQ(image.originX + last == cell - 1, rule.right) << "the right edge";
        }
    }
}

// The face fontconfig's own sort for a single character gives first among the scalable faces that
// hold it (in a configuration of its own), as file and face index; empty when none holds it.
std::string FontconfigsFirstHolder(FcConfig* config, unsigned long code, const char* language) {
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, static_cast<FcChar32>(code));
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcCharSetDestroy(wanted);
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcFontSet* set = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    std::string first;
    for (int i = 0; set && i < set->nfont && first.empty(); ++i) {
        FcCharSet* chars = nullptr;
        FcChar8* file = nullptr;
        FcBool scalable = FcFalse;
        int index = 0;
        if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch ||
            !FcCharSetHasChar(chars, static_cast<FcChar32>(code)) ||
            FcPatternGetBool(set->fonts[i], FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable ||
            FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
            continue;
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
        first = std::string(reinterpret_cast<const char*>(file)) + "#" + std::to_string(index);
    }
    if (set) FcFontSetDestroy(set);
    return first;
}

// A character the named faces lack comes from the face that fontconfig's sort for that character
// gives first, in both languages: Latin-1 and other symbols that Latin and Japanese faces both hold,
// punctuation, arrows, mathematical signs, rules, shapes, kana, ideographs, Hangul, a private-use
// character and full-width forms.
TEST(GlyphFont, AStandInFaceIsTheOneFontconfigsSortForTheCharacterGivesFirst) {
    const unsigned long ranges[][3] = {
        {0xA0, 0xFF, 1},     {0x370, 0x3FF, 5},   {0x400, 0x45F, 5},     {0x2010, 0x206F, 2},
        {0x2100, 0x21FF, 3}, {0x2200, 0x22FF, 3}, {0x2460, 0x24FF, 7},   {0x2500, 0x257F, 5},
        {0x25A0, 0x26FF, 5}, {0x3000, 0x30FF, 7}, {0x4E00, 0x9FFF, 997}, {0xAC00, 0xAC10, 8},
        {0xE000, 0xE000, 1}, {0xFF00, 0xFFEF, 7},
    };
    FcConfig* config = FcInitLoadConfigAndFonts();
    ASSERT_NE(config, nullptr);
    int held = 0;
    for (const char* language : {"ja", "zh-cn"}) {
        for (const auto& range : ranges) {
            for (unsigned long code = range[0]; code <= range[1]; code += range[2]) {
                SCOPED_TRACE(std::string(language) + " " + std::to_string(code));
                platform::GlyphFont* font = platform::GetGlyphFontFor(code, language, 24, 11, 400);
                int index = 0;
                const std::string file = font ? platform::GlyphFontFile(font, &index) : "";
                const std::string ours = font ? file + "#" + std::to_string(index) : "";
                ASSERT_EQ(ours, FontconfigsFirstHolder(config, code, language));
                held += font ? 1 : 0;
            }
        }
    }
    EXPECT_GT(held, 1000);
    FcConfigDestroy(config);
    platform::ReleaseGlyphFonts();
}

TEST(GlyphFont, CodePointsOfBothCodePages) {
    platform::SetCodePage(platform::kCodePage932);
    EXPECT_EQ(platform::CharToCodePoint("\x82\xA0", 2), 0x3042u);
    EXPECT_EQ(platform::CharToCodePoint("A", 1), 0x41u);
    platform::SetCodePage(platform::kCodePage936);
    EXPECT_EQ(platform::CharToCodePoint("\xD6\xD0", 2), 0x4E2Du);
    platform::SetCodePage(platform::kCodePage932);
    EXPECT_EQ(platform::CharToCodePoint("\x82\xA0", 2), 0x3042u);
    EXPECT_EQ(platform::CharToCodePoint("", 0), 0u);
}

}  // namespace
