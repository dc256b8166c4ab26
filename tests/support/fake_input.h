#pragma once
// Input devices for tests: the test sets what the keyboard, controller and mouse report, and the
// engine reads it as it would read SDL's devices.

#include <cstring>

#include "platform/input.h"

namespace testsupport {

class FakeInputDevices : public platform::InputDevices {
public:
    uint8_t keys[platform::kKeyCount] = {};
    bool keyboardWorks = true;

    int joystickCount = 0;  // attached controllers
    int openedJoystick = -1;
    platform::JoystickState joystick = {};
    bool joystickWorks = true;

    platform::MouseReading mouse = {};
    bool mouseWorks = true;

    int polls = 0;

    void Press(uint8_t key) { keys[key] = platform::kKeyDown; }
    void Lift(uint8_t key) { keys[key] = 0; }

    void Poll() override { ++polls; }
    bool ReadKeyboard(uint8_t state[platform::kKeyCount]) override {
        if (!keyboardWorks) return false;
        std::memcpy(state, keys, sizeof(keys));
        return true;
    }
    bool OpenJoystick(int index) override {
        if (index < 0 || index >= joystickCount) return false;
        openedJoystick = index;
        return true;
    }
    void CloseJoystick() override { openedJoystick = -1; }
    bool ReadJoystick(platform::JoystickState* state) override {
        if (openedJoystick < 0 || !joystickWorks) return false;
        *state = joystick;
        return true;
    }
    bool ReadMouse(platform::MouseReading* reading) override {
        if (!mouseWorks) return false;
        *reading = mouse;
        return true;
    }
};

}  // namespace testsupport
