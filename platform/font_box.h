#pragma once
// Message boxes drawn with the glyph fonts: a small window of our own with the text and its buttons,
// so that Japanese and Chinese texts read as they should on any desktop (the X11 box of SDL draws with
// core fonts, which show JIS codes instead).

#include <cstdint>
#include <vector>

#include "platform/window.h"

namespace platform {

// The box's picture and where its buttons lie, for a request (texts UTF-8).
struct BoxPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, rows top to bottom
    struct Area {
        int left, top, right, bottom;
        int answer;
    };
    std::vector<Area> buttons;
};
// Lays the box out and draws it; focus is the index of the button drawn as the default.
BoxPicture DrawBox(const BoxRequest& request, int focus);

// Shows the box in a window of its own over owner (may be null) and waits for a button, Return (the
// focused button), Esc or the close box (the escape answer). False when the window cannot be made.
bool RunFontBox(const BoxRequest& request, void* ownerNative, int* answer);

}  // namespace platform
