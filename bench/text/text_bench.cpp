// Glyphs beside FreeType's own load-and-render of the same characters on the same face and size in the
// same run: a warm glyph (face and size kept, a new character each time) through the platform font
// and through a whole CChar render into its text's surface, against a glyph that opens its face each
// time. Then a message page of 200 glyphs drawn with the eight-copy outline at 800 x 600, a page
// skip (200 glyphs laid out, rendered and drawn in one frame), a page of characters the game's faces
// lack, and the ratios of these to their peers.

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "engine/anime/surface_manager.h"
#include "engine/draw/memory_surface.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "game/script/waits.h"
#include "platform/codepage.h"
#include "platform/fonts.h"
#include "scene/core/object_manager.h"
#include "scene/core/scene.h"
#include "scene/text/char.h"
#include "scene/text/string.h"

namespace {

const char kGothic[] = "\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E";  // in the code page
const char kGothicUtf8[] = "\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";
const int kCell = 24;

void SetUpGame() {
    static bool done = false;
    if (done) return;
    done = true;
    platform::SetCodePage(platform::kCodePage932);
    std::memset(&g_system, 0, sizeof g_system);
    g_system.screenWidth = 800;
    g_system.screenHeight = 600;
    g_system.messageLineBytes = 1024;
    g_system.messageIndent = 12;
    for (FontPreset& p : g_system.fontPresets)
        p = FontPreset{kCell, kCell, 0, 6};
    std::memset(&g_config, 0, sizeof g_config);
    std::memcpy(g_config.fontFace, kGothic, sizeof kGothic);
    g_config.textSpeed = 16;
    g_config.textGradient = 1;
    g_config.glyphDecoration = 1;
    g_surfaceManager = new CMemorySurfaceManager;
    g_surfaceManager->Init();
    static CObject window;
    g_messageWindow = &window;  // not centred
}

// Pages of 200 first-level ideographs of Shift-JIS in ten lines, each page its own characters. Their
// 2,400 characters are more than a font keeps pictures of, so that a glyph taken in turn from them is
// always a new one.
const int kPages = 12;

std::string Page(int k) {
    std::string s;
    int n = 0;
    for (int lead = 0x89; lead <= 0x97 && n < 200 * (k + 1); ++lead)
        for (int trail = 0x40; trail <= 0xFC && n < 200 * (k + 1); ++trail) {
            if (trail == 0x7F) continue;
            if (n++ < 200 * k) continue;
            s += static_cast<char>(lead);
            s += static_cast<char>(trail);
            if (n % 20 == 0) s += "@n";
        }
    return s;
}

// The characters of page k as code points.
const std::vector<unsigned long>& PageCodes(int k) {
    static std::vector<unsigned long> codes[kPages];
    std::vector<unsigned long>& out = codes[k];
    if (out.empty()) {
        std::string page = Page(k);
        for (size_t i = 0; i + 1 < page.size();) {
            if (page[i] == '@') {
                i += 2;
                continue;
            }
            out.push_back(platform::CharToCodePoint(page.c_str() + i, 2));
            i += 2;
        }
    }
    return out;
}

// Every page's characters: the glyph benchmarks render these, one after another.
const std::vector<unsigned long>& AllCodes() {
    static std::vector<unsigned long> codes;
    if (codes.empty()) {
        for (int k = 0; k < kPages; ++k)
            codes.insert(codes.end(), PageCodes(k).begin(), PageCodes(k).end());
    }
    return codes;
}

CString* MakePage(int style, int k = 0) {
    static std::string pages[kPages];
    if (pages[k].empty()) pages[k] = Page(k);
    ObjectParams p;
    p.word[ObjectParams::WORD_X] = 40;
    p.word[ObjectParams::WORD_Y] = 60;
    p.word[STRING_WORD_COLOUR] = 0xFFFFFF;
    p.word[STRING_WORD_STYLE] = style;
    p.word[STRING_WORD_WRAP] = 720;
    p.text = pages[k].c_str();
    CString* text = new CString;
    text->Init();
    text->Create(&p);
    return text;
}

// FreeType's own load-and-render of the game's glyphs, on the face and size the game's font (or
// another font) uses.
class FreeTypePeer {
public:
    FreeTypePeer() : FreeTypePeer(platform::GetGlyphFont(kGothicUtf8, "ja", kCell, kCell / 2 - 1, 900)) {}
    explicit FreeTypePeer(platform::GlyphFont* font) {
        int index = 0;
        const std::string file = platform::GlyphFontFile(font, &index);
        long cw = 0, ch = 0;
        platform::GlyphFontCharSize(font, &cw, &ch, &m_bold);
        FT_Init_FreeType(&m_library);
        if (FT_New_Face(m_library, file.c_str(), index, &m_face) != 0) {
            m_face = nullptr;
            return;
        }
        FT_Set_Char_Size(m_face, cw, ch, 72, 72);
    }
    ~FreeTypePeer() {
        if (m_face) FT_Done_Face(m_face);
        FT_Done_FreeType(m_library);
    }
    bool Ok() const { return m_face != nullptr; }
    void Render(unsigned long code) {
        FT_Load_Glyph(m_face, FT_Get_Char_Index(m_face, code), FT_LOAD_NO_BITMAP);
        // The same glyph: the heavy weight the game asks for, emboldened as FreeType does it.
        if (m_bold)
            FT_Outline_Embolden(&m_face->glyph->outline,
                                FT_MulFix(m_face->units_per_EM, m_face->size->metrics.y_scale) / 24);
        FT_Render_Glyph(m_face->glyph, FT_RENDER_MODE_NORMAL);
        benchmark::DoNotOptimize(m_face->glyph->bitmap.buffer);
    }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    bool m_bold = false;
};

void FreeTypeLoadAndRender(benchmark::State& state) {
    SetUpGame();
    FreeTypePeer peer;
    if (!peer.Ok()) {
        state.SkipWithError("no face");
        return;
    }
    const std::vector<unsigned long>& codes = AllCodes();
    size_t k = 0;
    for (auto _ : state) {
        peer.Render(codes[k]);
        k = (k + 1) % codes.size();
    }
}
BENCHMARK(FreeTypeLoadAndRender);

void WarmGlyph(benchmark::State& state) {
    SetUpGame();
    platform::GlyphFont* font = platform::GetGlyphFont(kGothicUtf8, "ja", kCell, kCell / 2 - 1, 900);
    platform::GlyphImage image;
    const std::vector<unsigned long>& codes = AllCodes();
    size_t k = 0;
    for (auto _ : state) {
        platform::RenderGlyph(font, codes[k], &image);
        benchmark::DoNotOptimize(image.levels.data());
        k = (k + 1) % codes.size();
    }
}
BENCHMARK(WarmGlyph);

// The whole glyph of a text: code point, picture, levels written into the text's surface, sprite.
void WarmGlyphIntoItsText(benchmark::State& state) {
    SetUpGame();
    std::vector<CString*> texts;
    for (int k = 0; k < kPages; ++k)
        texts.push_back(MakePage(TS_CHOICE, k));
    size_t page = 0, k = 0;
    for (auto _ : state) {
        CChar* c = texts[page]->Chars()[k];
        c->DropSprite();
        c->Render();
        benchmark::DoNotOptimize(c->sprite);
        if (++k == texts[page]->Chars().size()) {
            k = 0;
            page = (page + 1) % texts.size();
        }
    }
    for (CString* text : texts) {
        text->Release();
        delete text;
    }
}
BENCHMARK(WarmGlyphIntoItsText);

// The way of a program that creates its font for every glyph: the face is opened and closed each time.
void GlyphOpeningItsFace(benchmark::State& state) {
    SetUpGame();
    platform::GlyphFont* font = platform::GetGlyphFont(kGothicUtf8, "ja", kCell, kCell / 2 - 1, 900);
    int index = 0;
    const std::string file = platform::GlyphFontFile(font, &index);
    long cw = 0, ch = 0;
    platform::GlyphFontCharSize(font, &cw, &ch, nullptr);
    FT_Library library;
    FT_Init_FreeType(&library);
    const std::vector<unsigned long>& codes = AllCodes();
    size_t k = 0;
    for (auto _ : state) {
        FT_Face face;
        if (FT_New_Face(library, file.c_str(), index, &face) != 0) {
            state.SkipWithError("no face");
            break;
        }
        FT_Set_Char_Size(face, cw, ch, 72, 72);
        FT_Load_Glyph(face, FT_Get_Char_Index(face, codes[k]), FT_LOAD_NO_BITMAP);
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
        benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        FT_Done_Face(face);
        k = (k + 1) % codes.size();
    }
    FT_Done_FreeType(library);
}
BENCHMARK(GlyphOpeningItsFace);

// A shown page of 200 glyphs, each over its eight outline copies, onto an 800 x 600 frame.
void PageDrawWithOutline(benchmark::State& state) {
    SetUpGame();
    CString* text = MakePage(TS_MESSAGE);
    text->FinishAll();
    CMemorySurface frame;
    frame.Create(800, 600, SK_TEXTURE);
    frame.FillRect(0, 0, 800, 600, 0xFF304060, DM_COPY, 256);
    for (auto _ : state) {
        text->Draw(&frame);
        benchmark::ClobberMemory();
    }
    state.counters["glyphs"] = static_cast<double>(text->Chars().size());
    text->Release();
    delete text;
}
BENCHMARK(PageDrawWithOutline)->Unit(benchmark::kMicrosecond);

// A page skip: a page of new characters laid out, every glyph rendered at once and the page drawn, in
// one frame.
void PageSkip(benchmark::State& state) {
    SetUpGame();
    CMemorySurface frame;
    frame.Create(800, 600, SK_TEXTURE);
    int page = 0;
    for (auto _ : state) {
        CString* text = MakePage(TS_MESSAGE, page);
        text->FinishAll();
        text->Draw(&frame);
        text->Release();
        delete text;
        page = (page + 1) % kPages;
    }
}
BENCHMARK(PageSkip)->Unit(benchmark::kMicrosecond);

// The same with the characters of the page before: their pictures are kept.
void PageSkipOfSeenCharacters(benchmark::State& state) {
    SetUpGame();
    CMemorySurface frame;
    frame.Create(800, 600, SK_TEXTURE);
    for (auto _ : state) {
        CString* text = MakePage(TS_MESSAGE);
        text->FinishAll();
        text->Draw(&frame);
        text->Release();
        delete text;
    }
}
BENCHMARK(PageSkipOfSeenCharacters)->Unit(benchmark::kMicrosecond);

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// A page of 200 characters the game's faces lack (Hangul syllables, each new to the run), drawn from
// the installed face that holds them: looked up, then rendered, the first time, and the same page
// again, beside FreeType's own load-and-render of the same characters on that face. The language's
// faces are sorted once, before the pages; a fixed number of pages, so that every page's characters
// are new.
void StandInPage(benchmark::State& state) {
    SetUpGame();
    const unsigned long kFirst = 0xAC00, kLast = 0xD7A3;
    platform::GlyphFont* holder = platform::GetGlyphFontFor(kFirst, "ja", kCell, kCell / 2 - 1, 900);
    if (!holder) {
        state.SkipWithError("no installed face holds Hangul");
        return;
    }
    FreeTypePeer peer(holder);
    if (!peer.Ok()) {
        state.SkipWithError("no face");
        return;
    }
    platform::GlyphImage image;
    std::vector<unsigned long> page(200);
    unsigned long next = kFirst + 1;
    double floor = 0, lookup = 0, render = 0, again = 0;
    for (auto _ : state) {
        if (next + page.size() > kLast) {
            state.SkipWithError("out of new characters");
            break;
        }
        for (unsigned long& code : page)
            code = next++;
        auto t = std::chrono::steady_clock::now();
        for (unsigned long code : page)
            peer.Render(code);
        floor += Seconds(t);
        std::vector<platform::GlyphFont*> fonts;
        t = std::chrono::steady_clock::now();
        for (unsigned long code : page)
            fonts.push_back(platform::GetGlyphFontFor(code, "ja", kCell, kCell / 2 - 1, 900));
        lookup += Seconds(t);
        t = std::chrono::steady_clock::now();
        for (size_t k = 0; k < page.size(); ++k) {
            platform::RenderGlyph(fonts[k], page[k], &image, kCell);
            benchmark::DoNotOptimize(image.levels.data());
        }
        render += Seconds(t);
        t = std::chrono::steady_clock::now();
        for (unsigned long code : page) {
            platform::RenderGlyph(platform::GetGlyphFontFor(code, "ja", kCell, kCell / 2 - 1, 900), code,
                                  &image, kCell);
            benchmark::DoNotOptimize(image.levels.data());
        }
        again += Seconds(t);
    }
    const double glyphs = static_cast<double>(state.iterations()) * static_cast<double>(page.size());
    if (glyphs == 0) return;
    state.counters["first_per_freetype"] = (lookup + render) / floor;
    state.counters["again_per_freetype"] = again / floor;
    state.counters["lookup_us"] = lookup / glyphs * 1e6;
    state.counters["freetype_us"] = floor / glyphs * 1e6;
}
BENCHMARK(StandInPage)->Iterations(40)->Unit(benchmark::kMillisecond);

// The ratios of the goals, from peers measured in turn within every iteration, so that a change of
// the machine's load touches them alike: a warm glyph against FreeType's load-and-render of the same
// characters (the floor), a glyph that opens its face each time against a warm glyph, and a page skip
// against 200 glyphs of the floor.
void Ratios(benchmark::State& state) {
    SetUpGame();
    FreeTypePeer peer;
    if (!peer.Ok()) {
        state.SkipWithError("no face");
        return;
    }
    platform::GlyphFont* font = platform::GetGlyphFont(kGothicUtf8, "ja", kCell, kCell / 2 - 1, 900);
    int index = 0;
    const std::string file = platform::GlyphFontFile(font, &index);
    long cw = 0, ch = 0;
    platform::GlyphFontCharSize(font, &cw, &ch, nullptr);
    FT_Library library;
    FT_Init_FreeType(&library);
    platform::GlyphImage image;
    CMemorySurface frame;
    frame.Create(800, 600, SK_TEXTURE);
    const int kOpened = 8;
    double floor = 0, warm = 0, opened = 0, skip = 0;
    int page = 0;
    for (auto _ : state) {
        const std::vector<unsigned long>& codes = PageCodes(page);
        auto t = std::chrono::steady_clock::now();
        for (unsigned long code : codes)
            peer.Render(code);
        floor += Seconds(t) / static_cast<double>(codes.size());
        t = std::chrono::steady_clock::now();
        for (unsigned long code : codes) {
            platform::RenderGlyph(font, code, &image);
            benchmark::DoNotOptimize(image.levels.data());
        }
        warm += Seconds(t) / static_cast<double>(codes.size());
        t = std::chrono::steady_clock::now();
        for (int k = 0; k < kOpened; ++k) {
            FT_Face face;
            if (FT_New_Face(library, file.c_str(), index, &face) != 0) break;
            FT_Set_Char_Size(face, cw, ch, 72, 72);
            FT_Load_Glyph(face, FT_Get_Char_Index(face, codes[static_cast<size_t>(k)]), FT_LOAD_NO_BITMAP);
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
            FT_Done_Face(face);
        }
        opened += Seconds(t) / kOpened;
        t = std::chrono::steady_clock::now();
        // A page of characters that the glyphs above have not just made.
        CString* text = MakePage(TS_MESSAGE, (page + kPages / 2) % kPages);
        text->FinishAll();
        text->Draw(&frame);
        text->Release();
        delete text;
        skip += Seconds(t);
        page = (page + 1) % kPages;
    }
    FT_Done_FreeType(library);
    state.counters["warm_per_freetype"] = warm / floor;
    state.counters["opening_face_per_warm"] = opened / warm;
    state.counters["skip_per_freetype_page"] = skip / (floor * 200);
    const double n = static_cast<double>(state.iterations());
    state.counters["freetype_us"] = floor / n * 1e6;
    state.counters["skip_ms"] = skip / n * 1e3;
}
BENCHMARK(Ratios)->Unit(benchmark::kMillisecond);

}  // namespace
