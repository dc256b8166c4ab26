#pragma once
// The input devices as the engine reads them: the keyboard as 256 bytes indexed by key code
// (platform/key_codes.h), one game controller, and the mouse in frame pixels. The real devices are
// SDL's; tests hand the engine a fake InputDevices instead.

#include <cstdint>

namespace platform {

class Window;

constexpr int kKeyCount = 256;
constexpr uint8_t kKeyDown = 0x80;  // the byte of a key that is down; 0 when up
constexpr int kJoystickButtons = 32;

// One reading of a game controller. Axes run from -1000 to 1000 with a 25 % dead zone around the
// centre; a button byte is kKeyDown while the button is down. Hats read as angles in hundredths of a
// degree clockwise from up, 0xFFFFFFFF when centred.
struct JoystickState {
    int32_t x, y, z;
    int32_t rx, ry, rz;
    int32_t sliders[2];
    uint32_t pov[4];
    uint8_t buttons[kJoystickButtons];
};
static_assert(sizeof(JoystickState) == 80, "one controller reading is 80 bytes");

enum : uint8_t { MOUSEBUTTON_LEFT = 0x1, MOUSEBUTTON_RIGHT = 0x2, MOUSEBUTTON_MIDDLE = 0x4 };

struct MouseReading {
    int x, y;         // pointer in frame pixels; negative or past the frame's size outside it
    uint8_t buttons;  // MOUSEBUTTON_ bits of the buttons down, as the system numbers them
    bool swapped;     // the system swaps primary and secondary (the engine exchanges them back)
    uint32_t time;    // milliseconds of the reading (a wrapping clock)
};

// The devices. Reads return false when the device cannot be read at this moment (the caller treats
// that poll as empty); the next read may work again.
class InputDevices {
public:
    virtual ~InputDevices() = default;
    // Starts a poll (once per frame, before its reads): a key or mouse button that went down since the
    // last poll reads as down during this poll even when it was let go before, so that a tap shorter
    // than a frame is not lost between two polls.
    virtual void Poll() {}
    virtual bool ReadKeyboard(uint8_t state[kKeyCount]) = 0;
    // Opens the controller after skipping `index` attached ones; false when there is none.
    virtual bool OpenJoystick(int index) = 0;
    virtual void CloseJoystick() = 0;
    virtual bool ReadJoystick(JoystickState* state) = 0;
    virtual bool ReadMouse(MouseReading* reading) = 0;
};

// The real devices (SDL), the mouse read relative to window (and through the frame output open on it).
// The caller deletes it.
InputDevices* CreateInputDevices(const Window* window);

// The fixed table from SDL scancodes to key codes; 0 for a scancode that has no key code.
uint8_t KeyCodeFromScancode(int scancode);
// The keyboard array from SDL's scancode state (count entries, non-zero meaning down).
void KeyboardFromScancodes(const uint8_t* scancodeState, int count, uint8_t state[kKeyCount]);
// An SDL axis value (-32768 ... 32767) as a controller axis: -1000 ... 1000, 0 inside the dead zone
// (a quarter of the range on either side), the rest of the travel scaled to the whole range.
int32_t AxisFromRaw(int raw);
// An SDL hat position (SDL_HAT_ bits) as an angle in hundredths of a degree, 0xFFFFFFFF centred.
uint32_t PovFromHat(uint8_t hat);

}  // namespace platform
