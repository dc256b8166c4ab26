#include "platform/font_box.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/codepage.h"
#include "platform/fonts.h"

namespace platform {

namespace {

const int kCell = 18;  // glyph cell height; half-width advance 8
const int kHalf = 8;
const int kPad = 16;
const int kLineHeight = 22;
const int kMaxTextWidth = 480;
const int kButtonWidth = 88, kButtonHeight = 26, kButtonGap = 10;
const uint32_t kBackground = 0xFFF0F0F0, kText = 0xFF000000, kFrame = 0xFF808080, kFocus = 0xFF3070C0;

// The face of the program's language: Chinese for the GB2312 edition, Japanese otherwise.
GlyphFont* BoxFont() {
    const bool chinese = GetCodePage().number == 936;
    return GetGlyphFont(chinese ? "SimSun" : "MS UI Gothic", chinese ? "zh-cn" : "ja", kCell, kHalf, 400);
}

std::u32string Decode(const std::string& utf8) {
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        if (i + static_cast<size_t>(extra) >= utf8.size() + (extra ? 0 : 1)) break;
        for (int k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

int Advance(GlyphFont* font, char32_t c) {
    GlyphImage g;
    if (font && RenderGlyph(font, c, &g) && g.advance > 0) return g.advance;
    return c < 0x80 ? kHalf : 2 * kHalf;
}

// The text cut into lines at its line breaks and where a line would pass the width.
std::vector<std::u32string> Lines(GlyphFont* font, const std::u32string& text) {
    std::vector<std::u32string> lines(1);
    int width = 0;
    for (char32_t c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            lines.emplace_back();
            width = 0;
            continue;
        }
        const int a = Advance(font, c);
        if (width + a > kMaxTextWidth && !lines.back().empty()) {
            lines.emplace_back();
            width = 0;
        }
        lines.back().push_back(c);
        width += a;
    }
    return lines;
}

int LineWidth(GlyphFont* font, const std::u32string& line) {
    int w = 0;
    for (char32_t c : line)
        w += Advance(font, c);
    return w;
}

void Fill(BoxPicture& p, int l, int t, int r, int b, uint32_t colour) {
    for (int y = std::max(t, 0); y < std::min(b, p.height); ++y)
        for (int x = std::max(l, 0); x < std::min(r, p.width); ++x)
            p.pixels[static_cast<size_t>(y * p.width + x)] = colour;
}

void Frame(BoxPicture& p, int l, int t, int r, int b, uint32_t colour) {
    Fill(p, l, t, r, t + 1, colour);
    Fill(p, l, b - 1, r, b, colour);
    Fill(p, l, t, l + 1, b, colour);
    Fill(p, r - 1, t, r, b, colour);
}

// Draws a line of text with its baseline at y, blending the glyphs' levels over the background.
void Text(BoxPicture& p, GlyphFont* font, const std::u32string& line, int x, int baseline) {
    for (char32_t c : line) {
        GlyphImage g;
        if (!font || !RenderGlyph(font, c, &g)) {
            x += c < 0x80 ? kHalf : 2 * kHalf;
            continue;
        }
        for (int row = 0; row < g.height; ++row)
            for (int col = 0; col < g.width; ++col) {
                const int px = x + g.originX + col, py = baseline - g.originY + row;
                if (px < 0 || py < 0 || px >= p.width || py >= p.height) continue;
                const int level = g.levels[static_cast<size_t>(row * g.width + col)];
                uint32_t& d = p.pixels[static_cast<size_t>(py * p.width + px)];
                auto mix = [level](uint32_t a, uint32_t b, int shift) {
                    const int ca = static_cast<int>((a >> shift) & 0xFF),
                              cb = static_cast<int>((b >> shift) & 0xFF);
                    return static_cast<uint32_t>(ca + (cb - ca) * level / 64) << shift;
                };
                d = 0xFF000000u | mix(d, kText, 16) | mix(d, kText, 8) | mix(d, kText, 0);
            }
        x += g.advance;
    }
}

}  // namespace

BoxPicture DrawBox(const BoxRequest& request, int focus) {
    GlyphFont* font = BoxFont();
    const int ascent = font ? GlyphFontAscent(font) : kCell - 4;
    std::vector<std::u32string> lines = Lines(font, Decode(request.text));
    int textWidth = 0;
    for (const std::u32string& line : lines)
        textWidth = std::max(textWidth, LineWidth(font, line));
    const int buttons = static_cast<int>(request.buttons.size());
    const int buttonsWidth = buttons * kButtonWidth + std::max(0, buttons - 1) * kButtonGap;
    BoxPicture p;
    p.width = std::max(textWidth, buttonsWidth) + 2 * kPad;
    p.height = kPad + static_cast<int>(lines.size()) * kLineHeight + kPad + kButtonHeight + kPad;
    p.pixels.assign(static_cast<size_t>(p.width) * static_cast<size_t>(p.height), kBackground);
    for (size_t i = 0; i < lines.size(); ++i)
        Text(p, font, lines[i], kPad, kPad + static_cast<int>(i) * kLineHeight + ascent);
    int bx = p.width - kPad - buttonsWidth;
    const int by = p.height - kPad - kButtonHeight;
    for (int i = 0; i < buttons; ++i) {
        const BoxRequest::Button& button = request.buttons[static_cast<size_t>(i)];
        Fill(p, bx, by, bx + kButtonWidth, by + kButtonHeight, 0xFFFFFFFF);
        Frame(p, bx, by, bx + kButtonWidth, by + kButtonHeight, i == focus ? kFocus : kFrame);
        if (i == focus) Frame(p, bx + 1, by + 1, bx + kButtonWidth - 1, by + kButtonHeight - 1, kFocus);
        std::u32string label = Decode(button.text);
        const int lw = LineWidth(font, label);
        Text(p, font, label, bx + (kButtonWidth - lw) / 2, by + (kButtonHeight - kCell) / 2 + ascent);
        p.buttons.push_back({bx, by, bx + kButtonWidth, by + kButtonHeight, button.answer});
        bx += kButtonWidth + kButtonGap;
    }
    return p;
}

bool RunFontBox(const BoxRequest& request, void* ownerNative, int* answer) {
    if (!answer || request.buttons.empty()) return false;
    int focus = 0;
    for (size_t i = 0; i < request.buttons.size(); ++i)
        if (request.buttons[i].answer == request.defaultAnswer) focus = static_cast<int>(i);
    BoxPicture picture = DrawBox(request, focus);
    SDL_Window* owner = static_cast<SDL_Window*>(ownerNative);
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (owner) {
        int ox = 0, oy = 0, ow = 0, oh = 0;
        SDL_GetWindowPosition(owner, &ox, &oy);
        SDL_GetWindowSize(owner, &ow, &oh);
        x = ox + (ow - picture.width) / 2;
        y = oy + (oh - picture.height) / 2;
    }
    SDL_Window* window = SDL_CreateWindow(request.caption.c_str(), x, y, picture.width, picture.height,
                                          SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP);
    if (!window) return false;
    SDL_RaiseWindow(window);
    const Uint32 id = SDL_GetWindowID(window);
    bool done = false, dirty = true, quit = false;
    *answer = request.escapeAnswer;
    while (!done) {
        if (dirty) {
            SDL_Surface* surface = SDL_GetWindowSurface(window);
            if (surface) {
                SDL_Surface* source =
                    SDL_CreateRGBSurfaceWithFormatFrom(picture.pixels.data(), picture.width, picture.height,
                                                       32, picture.width * 4, SDL_PIXELFORMAT_ARGB8888);
                if (source) {
                    SDL_BlitSurface(source, nullptr, surface, nullptr);
                    SDL_FreeSurface(source);
                }
                SDL_UpdateWindowSurface(window);
            }
            dirty = false;
        }
        // A termination signal answers the box with its escape answer, so the program can end.
        if (TerminationRequested()) break;
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, 100)) continue;
        if (e.type == SDL_QUIT) {
            // A quit asked while the box is up answers the box the way that goes no further.
            done = quit = true;
        } else if (e.type == SDL_WINDOWEVENT && e.window.windowID == id) {
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) done = true;
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) dirty = true;
        } else if (e.type == SDL_KEYDOWN && e.key.windowID == id) {
            const SDL_Keycode key = e.key.keysym.sym;
            const int count = static_cast<int>(request.buttons.size());
            if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE) {
                *answer = request.buttons[static_cast<size_t>(focus)].answer;
                done = true;
            } else if (key == SDLK_ESCAPE) {
                done = true;
            } else if (key == SDLK_LEFT || key == SDLK_RIGHT || key == SDLK_TAB) {
                focus = (focus + (key == SDLK_LEFT ? count - 1 : 1)) % count;
                picture = DrawBox(request, focus);
                dirty = true;
            } else {
                // The first letter of a button's text chooses it (Y, N, O, C).
                for (const BoxRequest::Button& button : request.buttons) {
                    if (!button.text.empty() && (button.text[0] | 0x20) == static_cast<char>(key)) {
                        *answer = button.answer;
                        done = true;
                    }
                }
            }
        } else if (e.type == SDL_MOUSEBUTTONUP && e.button.windowID == id &&
                   e.button.button == SDL_BUTTON_LEFT) {
            for (const BoxPicture::Area& a : picture.buttons) {
                if (e.button.x >= a.left && e.button.x < a.right && e.button.y >= a.top &&
                    e.button.y < a.bottom) {
                    *answer = a.answer;
                    done = true;
                }
            }
        }
    }
    SDL_DestroyWindow(window);
    if (quit) {
        // The quit belongs to the program's own loop.
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    }
    return true;
}

}  // namespace platform
