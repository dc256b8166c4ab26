#pragma once
// CInput: the keyboard and one game controller as a 32-bit button word with per-bit auto-repeat, the
// raw keyboard state, the keyboard with held keys masked, and the mouse with its click states. The
// game polls it once per frame; the rules that turn raw input and time into triggers and click states
// are the free functions below, so they are tested without devices.

#include <cstdint>

#include "engine/util/base.h"
#include "platform/input.h"
#include "platform/key_codes.h"

// Mouse click states.
constexpr uint8_t MOUSE_UP = 0x0;
constexpr uint8_t MOUSE_PRESSED = 0x1;   // went down at this poll
constexpr uint8_t MOUSE_RELEASED = 0x2;  // went up at this poll
constexpr uint8_t MOUSE_HELD = 0x4;      // still down
constexpr uint8_t MOUSE_DOUBLE =
    0x10;  // the press is the second of a double click; stays with held and released

constexpr int kInputBits = 32;
constexpr int kKeyMapSize = 32;
constexpr int kButtonMapSize = 12;
constexpr uint32_t kDoubleClickTime = 320;  // ms
constexpr int kDoubleClickDistance = 3;     // pixels on either axis

// --- The rules, as functions of raw input and time ---------------------------------------------------

// One poll of one button bit: the hold counter counts the polls the bit has been down. The bit
// triggers on its first poll, and after that on every poll for repeat 1, or on every fourth poll past
// the repeat-th for other repeats not 0.
bool RepeatStep(bool down, int repeat, int* counter);
// The same for the 32 bits of a word; the result is the word of triggered bits.
uint32_t RepeatWord(uint32_t buttons, const int repeat[kInputBits], int counters[kInputBits]);
// The keyboard's button bits: bit k while the key keyMap[k] is down (key code 0 is no key).
uint32_t KeyboardButtons(const uint8_t state[platform::kKeyCount], const uint8_t keyMap[kKeyMapSize]);
// The controller's button bits: stick up, down, left, right in bits 0 to 3, and bit 4 + k while the
// button buttonMap[k] is down. A map entry past the controller's 32 buttons reads as never down.
uint32_t JoystickButtons(const platform::JoystickState& state, const uint8_t buttonMap[kButtonMapSize]);
// Masks held keys in a keyboard state: a key reads down on its first poll, up while it has been down
// for 2 ... delay polls, and down again after that; with delay 0 only on its first poll.
void MaskHeldKeys(uint8_t state[platform::kKeyCount], int counters[platform::kKeyCount], int delay);

// The last recorded press of one mouse button.
struct MousePress {
    uint32_t time;
    int x, y;
};
// One poll of one mouse button: the new click state from the last one, whether the button is down,
// the time (ms, wrapping) and the pointer. A new press close in time and place to the last recorded one
// is a double click and is not recorded itself, so a third quick click is a double click of the first.
uint8_t MouseStep(uint8_t state, bool down, uint32_t now, int x, int y, MousePress* last);

// --- The devices ---------------------------------------------------------------------------------

// The input system: the devices every wrapper below reads. While it exists g_directInput points to it.
class CDInput : public CBase {
public:
    ~CDInput() override;
    // devices: the devices to use (kept, not owned), or NULL for the real ones, read for window.
    int Init(const platform::Window* window, platform::InputDevices* devices);
    void Release();
    platform::InputDevices* GetDevices() const { return m_devices; }

private:
    platform::InputDevices* m_devices = nullptr;
    bool m_owned = false;
};

extern CDInput* g_directInput;

class CDInputDevice : public CBase {
public:
    ~CDInputDevice() override = default;
    virtual void Release() {}

protected:
    // The devices of g_directInput, taken when the wrapper is set up.
    bool Attach() {
        m_devices = g_directInput ? g_directInput->GetDevices() : nullptr;
        return m_devices != nullptr;
    }
    platform::InputDevices* Devices() const { return m_devices; }

private:
    platform::InputDevices* m_devices = nullptr;
};

class CKeyboard : public CDInputDevice {
public:
    int Init(const uint8_t* keyMap);
    void SetKeyMap(const uint8_t* keyMap);
    uint32_t GetButtons();
    int GetState(uint8_t state[platform::kKeyCount]);
    int GetKeys(uint8_t state[platform::kKeyCount], int delay);

private:
    uint8_t m_keyMap[kKeyMapSize] = {};
    int m_counters[platform::kKeyCount] = {};
};

class CJoystick : public CDInputDevice {
public:
    ~CJoystick() override;
    int Init(int index, const uint8_t* buttonMap);
    void Release() override;
    void SetButtonMap(const uint8_t* buttonMap);
    uint32_t GetButtons();
    const platform::JoystickState* GetState() const { return &m_state; }

private:
    platform::JoystickState m_state = {};
    uint8_t m_buttonMap[kButtonMapSize] = {};
    int m_index = 0;
    bool m_open = false;
};

class CMouse : public CDInputDevice {
public:
    int Init();
    int GetState(int* x, int* y, uint8_t* left, uint8_t* right, uint8_t* middle);

private:
    uint8_t m_states[3] = {};  // left, right, middle
    MousePress m_presses[3] = {};
};

class CInput : public CBase {
public:
    ~CInput() override;

    // window: the game's window (the mouse is read relative to it). repeat: 32 repeat settings or NULL
    // (1 for every bit). keyMap: 32 key codes or NULL (the arrows, Z and X). joystick: the controller to
    // use, or negative for none. buttonMap: 12 button numbers or NULL (0 ... 11). devices: NULL for the
    // real devices, or devices of the caller's (tests), kept but not owned.
    int Init(const platform::Window* window, const int* repeat, const uint8_t* keyMap, int joystick,
             const uint8_t* buttonMap, platform::InputDevices* devices = nullptr);
    // One poll of the devices (once per frame, before the other reads): the trigger word.
    uint32_t Update();
    uint32_t GetState() const { return m_buttons; }
    void SetRepeat(const int* repeat);
    void SetKeyMap(const uint8_t* keyMap);
    void SetButtonMap(const uint8_t* buttonMap);
    int GetKeyboardState(uint8_t state[platform::kKeyCount]);
    int GetKeys(uint8_t state[platform::kKeyCount], int delay);
    int GetMouse(int* x, int* y, uint8_t* left, uint8_t* right, uint8_t* middle);
    CJoystick* GetJoystick() const { return m_joystick; }
    const platform::JoystickState* GetJoystickState() const;

private:
    void DeleteDevices();

    CDInput* m_dinput = nullptr;
    CKeyboard* m_keyboard = nullptr;
    CMouse* m_mouse = nullptr;
    CJoystick* m_joystick = nullptr;
    uint32_t m_buttons = 0xFFFFFFFFu;
    int m_repeat[kInputBits] = {};
    int m_counters[kInputBits] = {};
};
