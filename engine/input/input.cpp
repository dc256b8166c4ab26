/*
 * Turns keyboard, controller and mouse readings into a button word, a trigger word and click
 * states. CInput::Init sets up a CDInput first, which publishes itself in g_directInput; each
 * wrapper then copies the device pointer from there when it attaches, so the wrappers must be
 * deleted before the CDInput. Update polls the devices, merges the mapped bits of keyboard and
 * controller, and passes the word through the repeat counters. The free functions touch no device:
 * what they remember between polls lives in counters and records the caller passes in.
 */
#include "engine/input/input.h"

#include <climits>
#include <cstring>

CDInput* g_directInput = nullptr;

namespace {

// The game's up, down, left, right, decide and cancel; the other bits have no key until the settings
// give them one.
constexpr uint8_t kDefaultKeyMap[kKeyMapSize] = {DIK_UP, DIK_DOWN, DIK_LEFT, DIK_RIGHT, DIK_Z, DIK_X};

// Stops at INT_MAX, because overflowing a signed int is undefined.
void CountUp(int* counter) {
    if (*counter < INT_MAX) ++*counter;
}

}  // namespace

bool RepeatStep(bool down, int repeat, int* counter) {
    if (!down) {
        *counter = 0;
        return false;
    }
    CountUp(counter);
    int c = *counter;
    // With repeat 10 a held bit triggers on polls 1, 12, 16, 20: the multiples of four count from
    // the press, not from poll 10. Repeat 0 gives one trigger per press.
    return c == 1 || repeat == 1 || (repeat != 0 && c > repeat && c % 4 == 0);
}

uint32_t RepeatWord(uint32_t buttons, const int repeat[kInputBits], int counters[kInputBits]) {
    uint32_t triggered = 0;
    for (int bit = 0; bit < kInputBits; ++bit) {
        // Bits that are up are stepped too, since that call is what sets their counters back to 0.
        if (RepeatStep((buttons >> bit) & 1u, repeat[bit], &counters[bit])) triggered |= 1u << bit;
    }
    return triggered;
}

uint32_t KeyboardButtons(const uint8_t state[platform::kKeyCount], const uint8_t keyMap[kKeyMapSize]) {
    uint32_t buttons = 0;
    for (int bit = 0; bit < kKeyMapSize; ++bit) {
        if (keyMap[bit] != 0 && (state[keyMap[bit]] & 0x80)) buttons |= 1u << bit;
    }
    return buttons;
}

uint32_t JoystickButtons(const platform::JoystickState& state, const uint8_t buttonMap[kButtonMapSize]) {
    uint32_t buttons = 0;
    // Only the sign of each axis counts, so the smallest nonzero reading sets a direction, and
    // opposite directions never come from the stick together.
    if (state.y < 0) buttons |= 0x1;
    if (state.y > 0) buttons |= 0x2;
    if (state.x < 0) buttons |= 0x4;
    if (state.x > 0) buttons |= 0x8;
    // With buttonMap[2] = 5, button 5 sets bit 6 (0x40). Several entries may name the same button
    // and then set several bits.
    for (int k = 0; k < kButtonMapSize; ++k) {
        // The map comes from the settings file: a number past the 32 buttons names no button.
        if (buttonMap[k] < platform::kJoystickButtons && (state.buttons[buttonMap[k]] & 0x80))
            buttons |= 1u << (4 + k);
    }
    return buttons;
}

void MaskHeldKeys(uint8_t state[platform::kKeyCount], int counters[platform::kKeyCount], int delay) {
    for (int key = 0; key < platform::kKeyCount; ++key) {
        if (state[key] & 0x80) {
            CountUp(&counters[key]);
            // The counter has already advanced, so 1 means the first poll. With delay 3 a held key
            // reads down on poll 1, up on polls 2 and 3, and down from poll 4 on; delay 1 masks
            // nothing.
            if (counters[key] > 1 && (delay == 0 || counters[key] <= delay)) state[key] = 0;
        } else {
            counters[key] = 0;
        }
    }
}

uint8_t MouseStep(uint8_t state, bool down, uint32_t now, int x, int y, MousePress* last) {
    // The double flag is split off so that it can be carried through held and released; it is
    // dropped when the state returns to up or a new press begins.
    uint8_t base = state & static_cast<uint8_t>(~MOUSE_DOUBLE);
    uint8_t doubleFlag = state & MOUSE_DOUBLE;
    bool wasDown = base == MOUSE_PRESSED || base == MOUSE_HELD;
    // Released lasts one poll: on the next one wasDown is false and the state becomes MOUSE_UP.
    if (!down) return wasDown ? static_cast<uint8_t>(MOUSE_RELEASED | doubleFlag) : MOUSE_UP;
    if (wasDown) return static_cast<uint8_t>(MOUSE_HELD | doubleFlag);
    // The clock wraps; the unsigned difference is the time since the last press all the same.
    int64_t dx = int64_t{x} - last->x;
    int64_t dy = int64_t{y} - last->y;
    // The time limit is exclusive and the distance inclusive: 319 ms and 3 pixels make a double
    // click, 320 ms or 4 pixels do not. The differences are 64-bit because those of two far-apart
    // ints could overflow.
    if (now - last->time < kDoubleClickTime && dx <= kDoubleClickDistance && dx >= -kDoubleClickDistance &&
        dy <= kDoubleClickDistance && dy >= -kDoubleClickDistance)
        return static_cast<uint8_t>(MOUSE_PRESSED | MOUSE_DOUBLE);
    // Only a press that is not a double click moves the record. Presses in one place at 1000, 1200
    // and 1400 ms give single, double, single, as the third is measured from 1000.
    last->time = now;
    last->x = x;
    last->y = y;
    return MOUSE_PRESSED;
}

// --- CDInput -------------------------------------------------------------------------------------

CDInput::~CDInput() {
    Release();
}

int CDInput::Init(const platform::Window* window, platform::InputDevices* devices) {
    Release();
    if (devices) {
        m_devices = devices;
        m_owned = false;
    } else {
        m_devices = platform::CreateInputDevices(window);
        m_owned = true;
        // Fails before g_directInput is set, so no wrapper can attach to an input system without
        // devices.
        if (!m_devices) return 0;
    }
    g_directInput = this;
    return 1;
}

void CDInput::Release() {
    // Clears the global only while it points here, so releasing an older object leaves a newer one
    // published.
    if (g_directInput == this) g_directInput = nullptr;
    // Devices passed in by the caller are left alone; only those created in Init are deleted.
    if (m_owned) delete m_devices;
    m_devices = nullptr;
    m_owned = false;
}

// --- CKeyboard -----------------------------------------------------------------------------------

int CKeyboard::Init(const uint8_t* keyMap) {
    if (!Attach()) return 0;
    SetKeyMap(keyMap);
    return 1;
}

void CKeyboard::SetKeyMap(const uint8_t* keyMap) {
    // A map that is not null must hold all 32 entries, as the full size is copied.
    std::memcpy(m_keyMap, keyMap ? keyMap : kDefaultKeyMap, kKeyMapSize);
}

int CKeyboard::GetState(uint8_t state[platform::kKeyCount]) {
    platform::InputDevices* devices = Devices();
    if (!devices || !devices->ReadKeyboard(state)) return 0;
    return 1;
}

uint32_t CKeyboard::GetButtons() {
    uint8_t state[platform::kKeyCount];
    // A failed read gives no buttons, which the repeat counters take as every key released.
    if (!GetState(state)) return 0;
    return KeyboardButtons(state, m_keyMap);
}

int CKeyboard::GetKeys(uint8_t state[platform::kKeyCount], int delay) {
    if (!GetState(state)) return 0;
    // These counters are separate from the button repeat and advance on each successful call, so
    // delay counts calls of GetKeys, not frames.
    MaskHeldKeys(state, m_counters, delay);
    return 1;
}

// --- CJoystick -----------------------------------------------------------------------------------

CJoystick::~CJoystick() {
    Release();
}

int CJoystick::Init(int index, const uint8_t* buttonMap) {
    // Must come before Attach, so that an open controller is closed on the devices it was opened
    // on.
    Release();
    m_index = index;
    if (!Attach() || !Devices()->OpenJoystick(index)) return 0;
    // Set only after the open succeeded, so Release after a failed Init closes nothing.
    m_open = true;
    SetButtonMap(buttonMap);
    return 1;
}

void CJoystick::Release() {
    if (m_open) {
        platform::InputDevices* devices = Devices();
        if (devices) devices->CloseJoystick();
    }
    m_open = false;
}

void CJoystick::SetButtonMap(const uint8_t* buttonMap) {
    for (int k = 0; k < kButtonMapSize; ++k)
        m_buttonMap[k] = buttonMap ? buttonMap[k] : static_cast<uint8_t>(k);
}

uint32_t CJoystick::GetButtons() {
    platform::InputDevices* devices = Devices();
    if (!m_open || !devices) return 0;
    // Also refreshes the raw state that GetState exposes, which is therefore only as recent as the
    // last call here.
    if (!devices->ReadJoystick(&m_state)) return 0;
    return JoystickButtons(m_state, m_buttonMap);
}

// --- CMouse --------------------------------------------------------------------------------------

int CMouse::Init() {
    if (!Attach()) return 0;
    for (int i = 0; i < 3; ++i) {
        m_states[i] = MOUSE_UP;
        m_presses[i] = MousePress{0, 0, 0};
    }
    return 1;
}

int CMouse::GetState(int* x, int* y, uint8_t* left, uint8_t* right, uint8_t* middle) {
    platform::InputDevices* devices = Devices();
    platform::MouseReading reading = {};
    // On failure the outputs and the stored click states stay as they were.
    if (!devices || !devices->ReadMouse(&reading)) return 0;
    bool primary = reading.buttons & platform::MOUSEBUTTON_LEFT;
    bool secondary = reading.buttons & platform::MOUSEBUTTON_RIGHT;
    // "Left" is always the primary button: with the buttons swapped it is the physical right one.
    if (reading.swapped) {
        bool swap = primary;
        primary = secondary;
        secondary = swap;
    }
    bool down[3] = {primary, secondary, (reading.buttons & platform::MOUSEBUTTON_MIDDLE) != 0};
    // Each successful call is one poll: a second call in the same frame would already turn pressed
    // into held.
    for (int i = 0; i < 3; ++i)
        m_states[i] = MouseStep(m_states[i], down[i], reading.time, reading.x, reading.y, &m_presses[i]);
    *x = reading.x;
    *y = reading.y;
    *left = m_states[0];
    *right = m_states[1];
    *middle = m_states[2];
    return 1;
}

// --- CInput --------------------------------------------------------------------------------------

CInput::~CInput() {
    DeleteDevices();
}

void CInput::DeleteDevices() {
    // The controller closes on the devices, so it goes before them.
    delete m_keyboard;
    m_keyboard = nullptr;
    delete m_mouse;
    m_mouse = nullptr;
    delete m_joystick;
    m_joystick = nullptr;
    delete m_dinput;
    m_dinput = nullptr;
}

int CInput::Init(const platform::Window* window, const int* repeat, const uint8_t* keyMap, int joystick,
                 const uint8_t* buttonMap, platform::InputDevices* devices) {
    DeleteDevices();
    m_dinput = new CDInput();
    // A failure here or below leaves what was built so far; the next Init or the destructor
    // deletes it.
    if (!m_dinput->Init(window, devices)) return 0;
    m_keyboard = new CKeyboard();
    if (!m_keyboard->Init(keyMap)) {
        // Removed and nulled, so that the forwarding methods report 0 instead of using a half-made
        // wrapper.
        delete m_keyboard;
        m_keyboard = nullptr;
        return 0;
    }
    m_mouse = new CMouse();
    if (!m_mouse->Init()) {
        delete m_mouse;
        m_mouse = nullptr;
        return 0;
    }
    if (joystick >= 0) {
        m_joystick = new CJoystick();
        if (!m_joystick->Init(joystick, buttonMap)) {
            // The game goes on without a controller.
            delete m_joystick;
            m_joystick = nullptr;
        }
    }
    // Until the first Update, GetState reports every button as down.
    m_buttons = 0xFFFFFFFFu;
    // With the counters at 0, a button already held triggers on the first Update.
    std::memset(m_counters, 0, sizeof(m_counters));
    SetRepeat(repeat);
    return 1;
}

uint32_t CInput::Update() {
    if (m_dinput && m_dinput->GetDevices()) m_dinput->GetDevices()->Poll();
    uint32_t buttons = 0;
    if (m_keyboard) buttons |= m_keyboard->GetButtons();
    // Key and controller button share a bit and its counter, so pressing one while the other is
    // held does not trigger again.
    if (m_joystick) buttons |= m_joystick->GetButtons();
    m_buttons = buttons;
    return RepeatWord(buttons, m_repeat, m_counters);
}

// The counters are kept, so a new setting applies at once to bits already held.
void CInput::SetRepeat(const int* repeat) {
    for (int bit = 0; bit < kInputBits; ++bit)
        m_repeat[bit] = repeat ? repeat[bit] : 1;
}

void CInput::SetKeyMap(const uint8_t* keyMap) {
    if (m_keyboard) m_keyboard->SetKeyMap(keyMap);
}

void CInput::SetButtonMap(const uint8_t* buttonMap) {
    // Without a controller the map is dropped, not kept for a later one.
    if (m_joystick) m_joystick->SetButtonMap(buttonMap);
}

int CInput::GetKeyboardState(uint8_t state[platform::kKeyCount]) {
    return m_keyboard ? m_keyboard->GetState(state) : 0;
}

int CInput::GetKeys(uint8_t state[platform::kKeyCount], int delay) {
    return m_keyboard ? m_keyboard->GetKeys(state, delay) : 0;
}

int CInput::GetMouse(int* x, int* y, uint8_t* left, uint8_t* right, uint8_t* middle) {
    return m_mouse ? m_mouse->GetState(x, y, left, right, middle) : 0;
}

const platform::JoystickState* CInput::GetJoystickState() const {
    // The pointer leads into the CJoystick and is valid only until the next Init or the
    // destructor.
    return m_joystick ? m_joystick->GetState() : nullptr;
}
