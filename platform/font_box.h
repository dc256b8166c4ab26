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
        bool check;
    };
    std::vector<Area> buttons;  // one for each of the request's buttons, in its order
};
// Lays the box out and draws it: the text, a row for each check box (ticked[i] for button i), and
// the push buttons; focus is the index of the button drawn with the focus.
BoxPicture DrawBox(const BoxRequest& request, int focus, const std::vector<bool>& ticked = {});

// What the box does with the keys and clicks, apart from its window: the focus moves with the arrows
// and Tab, Space ticks the focused check box or presses the focused button, Return presses the focused
// button (the default one while a check box has the focus), a button's first letter presses it, and
// Esc or the close box end the box with the escape answer. However it ends, a ticked check box makes
// the answer its own.
class BoxState {
public:
    explicit BoxState(const BoxRequest& request);
    enum Key { KEY_RETURN, KEY_SPACE, KEY_ESCAPE, KEY_LEFT, KEY_RIGHT, KEY_TAB, KEY_CLOSE };
    void Press(Key key);
    void Letter(char letter);
    void Click(const BoxPicture& picture, int x, int y);
    bool Done() const { return m_done; }
    int Answer() const;
    int Focus() const { return m_focus; }
    const std::vector<bool>& Ticked() const { return m_ticked; }

private:
    void Choose(int answer);
    const BoxRequest& m_request;
    std::vector<bool> m_ticked;
    int m_focus = 0;
    int m_answer;
    bool m_done = false;
};

// Shows the box in a window of its own over owner (may be null) and waits for a button, Return (the
// focused button), Esc or the close box (the escape answer). False when the window cannot be made.
bool RunFontBox(const BoxRequest& request, void* ownerNative, int* answer);

}  // namespace platform
