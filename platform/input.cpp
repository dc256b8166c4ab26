/*
 * Turns SDL's keyboard, mouse and controller state into the engine's key codes, button bits and
 * axis ranges. Presses reach the engine by two routes that the read methods merge: SDL's live
 * state, and an event watch that records each key or button going down. Poll hands the recorded
 * presses over to the reads that follow it, so it has to run once before each round of reads. The
 * conversion functions at the end hold no device state, and the device class relies on them for
 * its keyboard, axis and hat values.
 */
#include "platform/input.h"

#include <SDL.h>

#include <array>
#include <cstring>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/key_codes.h"
#include "platform/window.h"

namespace platform {
namespace {

struct ScancodeKey {
    SDL_Scancode scancode;
    uint8_t key;
};

// Keys by position: SDL's scancodes name the physical key as the USB tables do, the key codes as the
// PC keyboard's scan codes do. On a Japanese keyboard SDL reports the keys of the US positions under
// the US names (the "^" key is EQUALS, "@" is LEFTBRACKET), as DirectInput does.
constexpr ScancodeKey kScancodeKeys[] = {
    {SDL_SCANCODE_ESCAPE, DIK_ESCAPE},
    {SDL_SCANCODE_1, DIK_1},
    {SDL_SCANCODE_2, DIK_2},
    {SDL_SCANCODE_3, DIK_3},
    {SDL_SCANCODE_4, DIK_4},
    {SDL_SCANCODE_5, DIK_5},
    {SDL_SCANCODE_6, DIK_6},
    {SDL_SCANCODE_7, DIK_7},
    {SDL_SCANCODE_8, DIK_8},
    {SDL_SCANCODE_9, DIK_9},
    {SDL_SCANCODE_0, DIK_0},
    {SDL_SCANCODE_MINUS, DIK_MINUS},
    {SDL_SCANCODE_EQUALS, DIK_EQUALS},
    {SDL_SCANCODE_BACKSPACE, DIK_BACK},
    {SDL_SCANCODE_TAB, DIK_TAB},
    {SDL_SCANCODE_Q, DIK_Q},
    {SDL_SCANCODE_W, DIK_W},
    {SDL_SCANCODE_E, DIK_E},
    {SDL_SCANCODE_R, DIK_R},
    {SDL_SCANCODE_T, DIK_T},
    {SDL_SCANCODE_Y, DIK_Y},
    {SDL_SCANCODE_U, DIK_U},
    {SDL_SCANCODE_I, DIK_I},
    {SDL_SCANCODE_O, DIK_O},
    {SDL_SCANCODE_P, DIK_P},
    {SDL_SCANCODE_LEFTBRACKET, DIK_LBRACKET},
    {SDL_SCANCODE_RIGHTBRACKET, DIK_RBRACKET},
    {SDL_SCANCODE_RETURN, DIK_RETURN},
    {SDL_SCANCODE_LCTRL, DIK_LCONTROL},
    {SDL_SCANCODE_A, DIK_A},
    {SDL_SCANCODE_S, DIK_S},
    {SDL_SCANCODE_D, DIK_D},
    {SDL_SCANCODE_F, DIK_F},
    {SDL_SCANCODE_G, DIK_G},
    {SDL_SCANCODE_H, DIK_H},
    {SDL_SCANCODE_J, DIK_J},
    {SDL_SCANCODE_K, DIK_K},
    {SDL_SCANCODE_L, DIK_L},
    {SDL_SCANCODE_SEMICOLON, DIK_SEMICOLON},
    {SDL_SCANCODE_APOSTROPHE, DIK_APOSTROPHE},
    {SDL_SCANCODE_GRAVE, DIK_GRAVE},
    {SDL_SCANCODE_LSHIFT, DIK_LSHIFT},
    {SDL_SCANCODE_BACKSLASH, DIK_BACKSLASH},
    {SDL_SCANCODE_NONUSHASH, DIK_BACKSLASH},  // the same key where it sits left of Enter
    {SDL_SCANCODE_Z, DIK_Z},
    {SDL_SCANCODE_X, DIK_X},
    {SDL_SCANCODE_C, DIK_C},
    {SDL_SCANCODE_V, DIK_V},
    {SDL_SCANCODE_B, DIK_B},
    {SDL_SCANCODE_N, DIK_N},
    {SDL_SCANCODE_M, DIK_M},
    {SDL_SCANCODE_COMMA, DIK_COMMA},
    {SDL_SCANCODE_PERIOD, DIK_PERIOD},
    {SDL_SCANCODE_SLASH, DIK_SLASH},
    {SDL_SCANCODE_RSHIFT, DIK_RSHIFT},
    {SDL_SCANCODE_KP_MULTIPLY, DIK_MULTIPLY},
    {SDL_SCANCODE_LALT, DIK_LMENU},
    {SDL_SCANCODE_SPACE, DIK_SPACE},
    {SDL_SCANCODE_CAPSLOCK, DIK_CAPITAL},
    {SDL_SCANCODE_F1, DIK_F1},
    {SDL_SCANCODE_F2, DIK_F2},
    {SDL_SCANCODE_F3, DIK_F3},
    {SDL_SCANCODE_F4, DIK_F4},
    {SDL_SCANCODE_F5, DIK_F5},
    {SDL_SCANCODE_F6, DIK_F6},
    {SDL_SCANCODE_F7, DIK_F7},
    {SDL_SCANCODE_F8, DIK_F8},
    {SDL_SCANCODE_F9, DIK_F9},
    {SDL_SCANCODE_F10, DIK_F10},
    {SDL_SCANCODE_NUMLOCKCLEAR, DIK_NUMLOCK},
    {SDL_SCANCODE_SCROLLLOCK, DIK_SCROLL},
    {SDL_SCANCODE_KP_7, DIK_NUMPAD7},
    {SDL_SCANCODE_KP_8, DIK_NUMPAD8},
    {SDL_SCANCODE_KP_9, DIK_NUMPAD9},
    {SDL_SCANCODE_KP_MINUS, DIK_SUBTRACT},
    {SDL_SCANCODE_KP_4, DIK_NUMPAD4},
    {SDL_SCANCODE_KP_5, DIK_NUMPAD5},
    {SDL_SCANCODE_KP_6, DIK_NUMPAD6},
    {SDL_SCANCODE_KP_PLUS, DIK_ADD},
    {SDL_SCANCODE_KP_1, DIK_NUMPAD1},
    {SDL_SCANCODE_KP_2, DIK_NUMPAD2},
    {SDL_SCANCODE_KP_3, DIK_NUMPAD3},
    {SDL_SCANCODE_KP_0, DIK_NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, DIK_DECIMAL},
    {SDL_SCANCODE_NONUSBACKSLASH, DIK_OEM_102},
    {SDL_SCANCODE_F11, DIK_F11},
    {SDL_SCANCODE_F12, DIK_F12},
    {SDL_SCANCODE_F13, DIK_F13},
    {SDL_SCANCODE_F14, DIK_F14},
    {SDL_SCANCODE_F15, DIK_F15},
    {SDL_SCANCODE_INTERNATIONAL2, DIK_KANA},
    {SDL_SCANCODE_INTERNATIONAL1, DIK_ABNT_C1},
    {SDL_SCANCODE_INTERNATIONAL4, DIK_CONVERT},
    {SDL_SCANCODE_INTERNATIONAL5, DIK_NOCONVERT},
    {SDL_SCANCODE_INTERNATIONAL3, DIK_YEN},
    {SDL_SCANCODE_KP_COMMA, DIK_NUMPADCOMMA},
    {SDL_SCANCODE_KP_EQUALS, DIK_NUMPADEQUALS},
    {SDL_SCANCODE_AUDIOPREV, DIK_PREVTRACK},
    {SDL_SCANCODE_AUDIONEXT, DIK_NEXTTRACK},
    {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER},
    {SDL_SCANCODE_RCTRL, DIK_RCONTROL},
    {SDL_SCANCODE_MUTE, DIK_MUTE},
    {SDL_SCANCODE_AUDIOMUTE, DIK_MUTE},
    {SDL_SCANCODE_CALCULATOR, DIK_CALCULATOR},
    {SDL_SCANCODE_AUDIOPLAY, DIK_PLAYPAUSE},
    {SDL_SCANCODE_AUDIOSTOP, DIK_MEDIASTOP},
    {SDL_SCANCODE_VOLUMEDOWN, DIK_VOLUMEDOWN},
    {SDL_SCANCODE_VOLUMEUP, DIK_VOLUMEUP},
    {SDL_SCANCODE_AC_HOME, DIK_WEBHOME},
    {SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE},
    {SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ},
    {SDL_SCANCODE_RALT, DIK_RMENU},
    {SDL_SCANCODE_PAUSE, DIK_PAUSE},
    {SDL_SCANCODE_HOME, DIK_HOME},
    {SDL_SCANCODE_UP, DIK_UP},
    {SDL_SCANCODE_PAGEUP, DIK_PRIOR},
    {SDL_SCANCODE_LEFT, DIK_LEFT},
    {SDL_SCANCODE_RIGHT, DIK_RIGHT},
    {SDL_SCANCODE_END, DIK_END},
    {SDL_SCANCODE_DOWN, DIK_DOWN},
    {SDL_SCANCODE_PAGEDOWN, DIK_NEXT},
    {SDL_SCANCODE_INSERT, DIK_INSERT},
    {SDL_SCANCODE_DELETE, DIK_DELETE},
    {SDL_SCANCODE_LGUI, DIK_LWIN},
    {SDL_SCANCODE_RGUI, DIK_RWIN},
    {SDL_SCANCODE_APPLICATION, DIK_APPS},
    {SDL_SCANCODE_POWER, DIK_POWER},
    {SDL_SCANCODE_SLEEP, DIK_SLEEP},
    {SDL_SCANCODE_AC_SEARCH, DIK_WEBSEARCH},
    {SDL_SCANCODE_AC_BOOKMARKS, DIK_WEBFAVORITES},
    {SDL_SCANCODE_AC_REFRESH, DIK_WEBREFRESH},
    {SDL_SCANCODE_AC_STOP, DIK_WEBSTOP},
    {SDL_SCANCODE_AC_FORWARD, DIK_WEBFORWARD},
    {SDL_SCANCODE_AC_BACK, DIK_WEBBACK},
    {SDL_SCANCODE_COMPUTER, DIK_MYCOMPUTER},
    {SDL_SCANCODE_MAIL, DIK_MAIL},
    {SDL_SCANCODE_MEDIASELECT, DIK_MEDIASELECT},
};

// Scancodes absent from the list keep the value 0, which the readers take as "no key code". Two
// scancodes may share a key code, but if one scancode were listed twice the later entry would win
// without notice.
std::array<uint8_t, SDL_NUM_SCANCODES> BuildScancodeTable() {
    std::array<uint8_t, SDL_NUM_SCANCODES> table{};
    for (const ScancodeKey& entry : kScancodeKeys)
        table[entry.scancode] = entry.key;
    return table;
}

// Built on the first call and shared from then on; a local static is initialised once even when
// threads race to it, and it does not depend on the order of static initialisation.
const std::array<uint8_t, SDL_NUM_SCANCODES>& ScancodeTable() {
    static const std::array<uint8_t, SDL_NUM_SCANCODES> table = BuildScancodeTable();
    return table;
}

// The devices through SDL. The joystick subsystem is started only while a controller is open; the
// keyboard and mouse state are those that the window's event pump keeps up to date, plus the keys and
// buttons that went down since the previous poll (a touchpad's tap, a synthetic key press).
class SdlInputDevices : public InputDevices {
public:
    // SDL keeps this pointer until the destructor takes the watch away. The window is borrowed and
    // may be null; it has to stay valid as long as events or mouse reads can arrive.
    explicit SdlInputDevices(const Window* window) : m_window(window) { SDL_AddEventWatch(Watch, this); }
    ~SdlInputDevices() override {
        // The watch goes first, so that no event is delivered to an object that is being torn
        // down.
        SDL_DelEventWatch(Watch, this);
        CloseJoystick();
    }

    // Example: a key goes down and up between polls 1 and 2. Watch sets its m_pressed entry, poll
    // 2 moves it to m_tapped and the reads see the key down, and poll 3 replaces it with an empty
    // set. The reads clear nothing, so repeated reads within one poll agree on taps; two polls
    // without a read between them lose the first one's taps.
    void Poll() override {
        m_tapped = m_pressed;
        m_pressed.fill(0);
        m_clickTapped = m_clicked;
        m_clicked = 0;
    }

    bool ReadKeyboard(uint8_t state[kKeyCount]) override {
        int count = 0;
        const Uint8* scancodes = SDL_GetKeyboardState(&count);
        if (!scancodes) return false;
        if (count > SDL_NUM_SCANCODES) count = SDL_NUM_SCANCODES;
        // Worked on as a copy: merging the held keys into m_tapped itself would keep them down for
        // later reads of the same poll, even after their release.
        std::array<uint8_t, SDL_NUM_SCANCODES> down = m_tapped;
        for (int i = 0; i < count; ++i)
            down[i] |= scancodes[i];
        KeyboardFromScancodes(down.data(), SDL_NUM_SCANCODES, state);
        return true;
    }

    // The controller already open is closed first, so a failed call leaves none open.
    bool OpenJoystick(int index) override {
        CloseJoystick();
        if (index < 0) return false;
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
        // SDL counts the starts of a subsystem; this notes that one is owed back, whether or not
        // the controller then opens.
        m_started = true;
        if (index < SDL_NumJoysticks()) m_joystick = SDL_JoystickOpen(index);
        // Reached with null both when index is past the attached controllers and when SDL cannot
        // open the device; CloseJoystick then gives the subsystem back.
        if (!m_joystick) {
            CloseJoystick();
            return false;
        }
        return true;
    }

    // The controller is closed before its subsystem is shut down, as SDL frees the subsystem's
    // data there. Both members are reset, so calling this again, or with nothing open, does
    // nothing.
    void CloseJoystick() override {
        if (m_joystick) SDL_JoystickClose(m_joystick);
        m_joystick = nullptr;
        if (m_started) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        m_started = false;
    }

    bool ReadJoystick(JoystickState* state) override {
        if (!m_joystick) return false;
        // Fetches fresh values here, so the reading does not depend on when the window last pumped
        // events.
        SDL_JoystickUpdate();
        // A controller that was unplugged leaves the caller's state untouched, and the handle
        // stays open until CloseJoystick.
        if (!SDL_JoystickGetAttached(m_joystick)) return false;
        std::memset(state, 0, sizeof(*state));
        // The order sets which SDL axis feeds which field: axis 0 is x, axis 3 is rx, axis 6 is
        // the first slider. Axes the controller lacks stay 0 from the memset.
        int32_t* axes[8] = {&state->x,  &state->y,  &state->z,          &state->rx,
                            &state->ry, &state->rz, &state->sliders[0], &state->sliders[1]};
        int axisCount = SDL_JoystickNumAxes(m_joystick);
        for (int i = 0; i < 8 && i < axisCount; ++i)
            *axes[i] = AxisFromRaw(SDL_JoystickGetAxis(m_joystick, i));
        // An angle of 0 means up, so the zeroed fields would make each missing hat read as held
        // upwards.
        for (uint32_t& pov : state->pov)
            pov = 0xFFFFFFFFu;
        int hatCount = SDL_JoystickNumHats(m_joystick);
        for (int i = 0; i < 4 && i < hatCount; ++i)
            state->pov[i] = PovFromHat(SDL_JoystickGetHat(m_joystick, i));
        int buttonCount = SDL_JoystickNumButtons(m_joystick);
        for (int i = 0; i < kJoystickButtons && i < buttonCount; ++i)
            state->buttons[i] = SDL_JoystickGetButton(m_joystick, i) ? kKeyDown : 0;
        return true;
    }

    bool ReadMouse(MouseReading* reading) override {
        int x = 0, y = 0;
        Uint32 buttons;
        SDL_Window* window = m_window ? static_cast<SDL_Window*>(m_window->Native()) : nullptr;
        // SDL_GetMouseState is relative to the window that has the mouse focus, so it serves only
        // when that is this window, or when there is no window to relate to.
        if (!window || SDL_GetMouseFocus() == window) {
            buttons = SDL_GetMouseState(&x, &y);
        } else {
            // Outside the window the pointer is still reported, relative to the client area (negative
            // left of or above it), as the game tests whether a press happened on the screen.
            int windowX = 0, windowY = 0;
            buttons = SDL_GetGlobalMouseState(&x, &y);
            SDL_GetWindowPosition(window, &windowX, &windowY);
            // With the window at (100, 50) and the pointer at (90, 60) on the desktop this gives
            // (-10, 10).
            x -= windowX;
            y -= windowY;
        }
        WindowToFrame(m_window, x, y, &reading->x, &reading->y);
        // Starts from the clicks recorded before this poll; the buttons held now are added to
        // them.
        reading->buttons = m_clickTapped;
        // The bits are translated one by one because the numbering differs: SDL's mask is 2 for
        // the middle button and 4 for the right, the engine's the other way round.
        if (buttons & SDL_BUTTON_LMASK) reading->buttons |= MOUSEBUTTON_LEFT;
        if (buttons & SDL_BUTTON_RMASK) reading->buttons |= MOUSEBUTTON_RIGHT;
        if (buttons & SDL_BUTTON_MMASK) reading->buttons |= MOUSEBUTTON_MIDDLE;
        // SDL hands out the buttons as the system has already mapped them.
        reading->swapped = false;
        reading->time = TimeMs();
        return true;
    }

private:
    // Called by SDL for every event as it is queued (on the thread that pumps the events).
    static int SDLCALL Watch(void* self, SDL_Event* event) {
        SdlInputDevices* devices = static_cast<SdlInputDevices*>(self);
        if (event->type == SDL_KEYDOWN) {
            int scancode = event->key.keysym.scancode;
            // An unknown key, scancode 0, may be marked here too, but it has no key code and so
            // never reaches the engine.
            if (scancode >= 0 && scancode < SDL_NUM_SCANCODES) devices->m_pressed[scancode] = 1;
        } else if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // What was pressed before the game lost the keyboard does not count when it comes back.
            devices->m_pressed.fill(0);
            // m_tapped and m_clickTapped are left alone, since they already belong to the current
            // poll.
            devices->m_clicked = 0;
        } else if (event->type == SDL_MOUSEBUTTONDOWN && devices->IsOurs(event->button.windowID)) {
            if (event->button.button == SDL_BUTTON_LEFT) devices->m_clicked |= MOUSEBUTTON_LEFT;
            if (event->button.button == SDL_BUTTON_RIGHT) devices->m_clicked |= MOUSEBUTTON_RIGHT;
            if (event->button.button == SDL_BUTTON_MIDDLE) devices->m_clicked |= MOUSEBUTTON_MIDDLE;
        }
        // SDL ignores what an event watch returns; the event stays in the queue either way.
        return 1;
    }
    // Without an open window to compare with, clicks in any window count.
    bool IsOurs(uint32_t windowId) const {
        return !m_window || !m_window->IsOpen() || m_window->Id() == windowId;
    }

    const Window* m_window;
    std::array<uint8_t, SDL_NUM_SCANCODES> m_pressed{};  // keys that went down since the last poll
    std::array<uint8_t, SDL_NUM_SCANCODES> m_tapped{};   // those of the poll before, read in this poll
    uint8_t m_clicked = 0;                               // the same for the mouse buttons
    uint8_t m_clickTapped = 0;
    // Non-null only from a successful OpenJoystick until CloseJoystick.
    SDL_Joystick* m_joystick = nullptr;
    // Kept apart from m_joystick, as the subsystem can be running when no controller could be
    // opened.
    bool m_started = false;
};

}  // namespace

InputDevices* CreateInputDevices(const Window* window) {
    return new SdlInputDevices(window);
}

// A scancode out of range gives 0, the same answer as one without a key code.
uint8_t KeyCodeFromScancode(int scancode) {
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
    return ScancodeTable()[scancode];
}

void KeyboardFromScancodes(const uint8_t* scancodeState, int count, uint8_t state[kKeyCount]) {
    std::memset(state, 0, kKeyCount);
    const std::array<uint8_t, SDL_NUM_SCANCODES>& table = ScancodeTable();
    if (count > SDL_NUM_SCANCODES) count = SDL_NUM_SCANCODES;
    for (int i = 0; i < count; ++i) {
        // Keys are only ever set here, so where two scancodes share a key code, either one being
        // down is enough. Skipping code 0 keeps state[0] clear.
        if (scancodeState[i] && table[i]) state[table[i]] = kKeyDown;
    }
}

// The negative side is one step longer, so each side is scaled by its own length and both ends
// reach exactly 1000. For raw 16384, half is 32767 and the dead zone 8191, giving 8193 * 1000 /
// 24576 = 333. Just past the dead zone the division still rounds to 0, so the value grows from the
// centre without a jump.
int32_t AxisFromRaw(int raw) {
    if (raw < -32768) raw = -32768;
    if (raw > 32767) raw = 32767;
    int half = raw < 0 ? 32768 : 32767;
    int magnitude = raw < 0 ? -raw : raw;
    int deadZone = half / 4;
    if (magnitude <= deadZone) return 0;
    int32_t value = static_cast<int32_t>((int64_t{magnitude} - deadZone) * 1000 / (half - deadZone));
    return raw < 0 ? -value : value;
}

// Diagonals are SDL's combined bits, 45 degrees (4500) apart from their neighbours. Impossible
// combinations, such as up with down, read as centred.
uint32_t PovFromHat(uint8_t hat) {
    switch (hat) {
        case SDL_HAT_UP:
            return 0;
        case SDL_HAT_RIGHTUP:
            return 4500;
        case SDL_HAT_RIGHT:
            return 9000;
        case SDL_HAT_RIGHTDOWN:
            return 13500;
        case SDL_HAT_DOWN:
            return 18000;
        case SDL_HAT_LEFTDOWN:
            return 22500;
        case SDL_HAT_LEFT:
            return 27000;
        case SDL_HAT_LEFTUP:
            return 31500;
        default:
            return 0xFFFFFFFFu;
    }
}

}  // namespace platform
