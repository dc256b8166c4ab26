#include "platform/font_box.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/codepage.h"
#include "platform/fonts.h"
#include "platform/x11_window.h"

namespace platform {

namespace {

const int kCell = 18;  // glyph cell height; half-width advance 8
const int kHalf = 8;
const int kPad = 16;
const int kLineHeight = 22;
const int kMaxTextWidth = 480;
const int kButtonWidth = 88, kButtonHeight = 26, kButtonGap = 10;
const int kCheckSize = 13, kCheckGap = 8, kCheckRow = 24;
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

BoxPicture DrawBox(const BoxRequest& request, int focus, const std::vector<bool>& ticked) {
    GlyphFont* font = BoxFont();
    const int ascent = font ? GlyphFontAscent(font) : kCell - 4;
    std::vector<std::u32string> lines = Lines(font, Decode(request.text));
    int textWidth = 0;
    for (const std::u32string& line : lines)
        textWidth = std::max(textWidth, LineWidth(font, line));
    int pushes = 0, checks = 0;
    for (const BoxRequest::Button& button : request.buttons) {
        if (!button.check) {
            ++pushes;
            continue;
        }
        ++checks;
        textWidth = std::max(textWidth, kCheckSize + kCheckGap + LineWidth(font, Decode(button.text)));
    }
    const int buttonsWidth = pushes * kButtonWidth + std::max(0, pushes - 1) * kButtonGap;
    BoxPicture p;
    p.width = std::max(textWidth, buttonsWidth) + 2 * kPad;
    const int checksTop = kPad + static_cast<int>(lines.size()) * kLineHeight + (checks ? kPad / 2 : 0);
    p.height = checksTop + checks * kCheckRow + kPad + kButtonHeight + kPad;
    p.pixels.assign(static_cast<size_t>(p.width) * static_cast<size_t>(p.height), kBackground);
    for (size_t i = 0; i < lines.size(); ++i)
        Text(p, font, lines[i], kPad, kPad + static_cast<int>(i) * kLineHeight + ascent);
    int bx = p.width - kPad - buttonsWidth;
    const int by = p.height - kPad - kButtonHeight;
    int cy = checksTop;
    for (size_t i = 0; i < request.buttons.size(); ++i) {
        const BoxRequest::Button& button = request.buttons[i];
        const bool focused = static_cast<int>(i) == focus;
        const std::u32string label = Decode(button.text);
        if (button.check) {
            // A square with its tick, and the label beside it; the whole row takes the click.
            const int top = cy + (kCheckRow - kCheckSize) / 2;
            Fill(p, kPad, top, kPad + kCheckSize, top + kCheckSize, 0xFFFFFFFF);
            Frame(p, kPad, top, kPad + kCheckSize, top + kCheckSize, focused ? kFocus : kFrame);
            if (i < ticked.size() && ticked[i])
                Fill(p, kPad + 3, top + 3, kPad + kCheckSize - 3, top + kCheckSize - 3, kText);
            const int right = kPad + kCheckSize + kCheckGap + LineWidth(font, label);
            Text(p, font, label, kPad + kCheckSize + kCheckGap, cy + (kCheckRow - kCell) / 2 + ascent);
            if (focused) Frame(p, kPad + kCheckSize + kCheckGap - 2, cy, right + 2, cy + kCheckRow, kFocus);
            p.buttons.push_back({kPad, cy, right + 2, cy + kCheckRow, button.answer, true});
            cy += kCheckRow;
            continue;
        }
        Fill(p, bx, by, bx + kButtonWidth, by + kButtonHeight, 0xFFFFFFFF);
        Frame(p, bx, by, bx + kButtonWidth, by + kButtonHeight, focused ? kFocus : kFrame);
        if (focused) Frame(p, bx + 1, by + 1, bx + kButtonWidth - 1, by + kButtonHeight - 1, kFocus);
        const int lw = LineWidth(font, label);
        Text(p, font, label, bx + (kButtonWidth - lw) / 2, by + (kButtonHeight - kCell) / 2 + ascent);
        p.buttons.push_back({bx, by, bx + kButtonWidth, by + kButtonHeight, button.answer, false});
        bx += kButtonWidth + kButtonGap;
    }
    return p;
}

BoxState::BoxState(const BoxRequest& request)
    : m_request(request), m_ticked(request.buttons.size(), false), m_answer(request.escapeAnswer) {
    for (size_t i = 0; i < request.buttons.size(); ++i)
        if (!request.buttons[i].check && request.buttons[i].answer == request.defaultAnswer)
            m_focus = static_cast<int>(i);
}

void BoxState::Choose(int answer) {
    m_answer = answer;
    m_done = true;
}

int BoxState::Answer() const {
    for (size_t i = 0; i < m_ticked.size(); ++i)
        if (m_ticked[i]) return m_request.buttons[i].answer;
    return m_answer;
}

void BoxState::Press(Key key) {
    const int count = static_cast<int>(m_request.buttons.size());
    if (m_done || count == 0) return;
    const BoxRequest::Button& focused = m_request.buttons[static_cast<size_t>(m_focus)];
    switch (key) {
        case KEY_RETURN:
            Choose(focused.check ? m_request.defaultAnswer : focused.answer);
            break;
        case KEY_SPACE:
            if (focused.check)
                m_ticked[static_cast<size_t>(m_focus)] = !m_ticked[static_cast<size_t>(m_focus)];
            else
                Choose(focused.answer);
            break;
        case KEY_ESCAPE:
        case KEY_CLOSE:
            Choose(m_request.escapeAnswer);
            break;
        case KEY_LEFT:
            m_focus = (m_focus + count - 1) % count;
            break;
        case KEY_RIGHT:
        case KEY_TAB:
            m_focus = (m_focus + 1) % count;
            break;
    }
}

void BoxState::Letter(char letter) {
    for (const BoxRequest::Button& button : m_request.buttons) {
        if (m_done) return;
        if (!button.check && !button.text.empty() && (button.text[0] | 0x20) == (letter | 0x20))
            Choose(button.answer);
    }
}

void BoxState::Click(const BoxPicture& picture, int x, int y) {
    for (size_t i = 0; i < picture.buttons.size() && i < m_ticked.size() && !m_done; ++i) {
        const BoxPicture::Area& a = picture.buttons[i];
        if (x < a.left || x >= a.right || y < a.top || y >= a.bottom) continue;
        m_focus = static_cast<int>(i);
        if (a.check)
            m_ticked[i] = !m_ticked[i];
        else
            Choose(a.answer);
    }
}

bool RunFontBox(const BoxRequest& request, void* ownerNative, int* answer) {
    if (!answer || request.buttons.empty()) return false;
    BoxState state(request);
    BoxPicture picture = DrawBox(request, state.Focus(), state.Ticked());
    SDL_Window* owner = static_cast<SDL_Window*>(ownerNative);
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (owner) {
        int ox = 0, oy = 0, ow = 0, oh = 0;
        SDL_GetWindowPosition(owner, &ox, &oy);
        SDL_GetWindowSize(owner, &ow, &oh);
        x = ox + (ow - picture.width) / 2;
        y = oy + (oh - picture.height) / 2;
    }
    // The box's surface is the window system's plain image, as the software renderer's is (display.cpp):
    // SDL would back it with an OpenGL texture, and decides that once for every window of the process.
    // The OpenGL driver that a box before the game's frames would start is unloaded when the display
    // closes, and leaves the memory of its start-up unreachable.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    SDL_Window* window = SDL_CreateWindow(request.caption.c_str(), x, y, picture.width, picture.height,
                                          SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP);
    if (!window) return false;
    // The box belongs to the game's window: a window manager stacks it above that window and keeps
    // it there, instead of opening it behind as an unrelated window. The window's surface first: SDL
    // may make the window again for the renderer behind that surface, and the new one would not
    // belong.
    SDL_GetWindowSurface(window);
    DropRootOwner(window);
    if (owner) SDL_SetWindowModalFor(window, owner);
    SDL_RaiseWindow(window);
    const Uint32 id = SDL_GetWindowID(window);
    bool dirty = true, quit = false;
    while (!state.Done()) {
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
        if (TerminationRequested()) {
            state.Press(BoxState::KEY_ESCAPE);
            break;
        }
        // Polled, never waited for: SDL wakes a wait by sending an event to one of our windows over a
        // second connection to the display, and that event can reach the display after this box's
        // window is gone. The display's error then comes when the program closes that connection at
        // its exit, and ends it with a failure after a clean shutdown.
        SDL_Event e;
        if (!SDL_PollEvent(&e)) {
            SDL_Delay(10);
            continue;
        }
        const int focus = state.Focus();
        const std::vector<bool> ticked = state.Ticked();
        if (e.type == SDL_QUIT) {
            // A quit asked while the box is up answers the box the way that goes no further.
            state.Press(BoxState::KEY_CLOSE);
            quit = true;
        } else if (e.type == SDL_WINDOWEVENT && e.window.windowID == id) {
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) state.Press(BoxState::KEY_CLOSE);
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) dirty = true;
        } else if (e.type == SDL_KEYDOWN && e.key.windowID == id) {
            switch (e.key.keysym.sym) {
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    state.Press(BoxState::KEY_RETURN);
                    break;
                case SDLK_SPACE:
                    state.Press(BoxState::KEY_SPACE);
                    break;
                case SDLK_ESCAPE:
                    state.Press(BoxState::KEY_ESCAPE);
                    break;
                case SDLK_LEFT:
                    state.Press(BoxState::KEY_LEFT);
                    break;
                case SDLK_RIGHT:
                    state.Press(BoxState::KEY_RIGHT);
                    break;
                case SDLK_TAB:
                    state.Press(BoxState::KEY_TAB);
                    break;
                default:
                    // The first letter of a button's text chooses it (Y, N, O, C).
                    if (e.key.keysym.sym > 0 && e.key.keysym.sym < 0x80)
                        state.Letter(static_cast<char>(e.key.keysym.sym));
                    break;
            }
        } else if (e.type == SDL_MOUSEBUTTONUP && e.button.windowID == id &&
                   e.button.button == SDL_BUTTON_LEFT) {
            state.Click(picture, e.button.x, e.button.y);
        }
        if (!state.Done() && (state.Focus() != focus || state.Ticked() != ticked)) {
            picture = DrawBox(request, state.Focus(), state.Ticked());
            dirty = true;
        }
    }
    *answer = state.Answer();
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
