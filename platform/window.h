#pragma once
// The game's one window and its events, message boxes, and the mouse cursor's visibility. Texts given
// here are byte strings of the edition's code page; they are converted for display.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class Window;

// What happened, in the terms the application frame dispatches to its windows.
struct WindowEvent {
    enum Kind {
        NONE = 0,
        QUIT,           // the message loop ends: a = exit code, b = 1 when a termination signal asked
        CLOSE,          // the player asked to close the window
        ACTIVATE,       // a = 1 the game became the active application, 0 it stopped being it
        PAINT,          // the window's content must be drawn again
        WHEEL,          // a = wheel delta, 120 per notch, positive away from the player
        MOVE,           // a, b = position of the window on the desktop
        SIZE,           // a, b = client size
        MOUSE_MOVE,     // a, b = pointer in client coordinates (negative left of or above the client area)
        BUTTON_DOWN,    // a, b as above; c = BUTTON_ value
        BUTTON_UP,      //
        BUTTON_DOUBLE,  // the second press of a double click
        KEY_DOWN,       // a = scan code (USB usage number)
    };
    enum { BUTTON_LEFT = 1, BUTTON_RIGHT = 2, BUTTON_MIDDLE = 3 };

    Kind kind = NONE;
    Window* window = nullptr;  // null for QUIT
    int a = 0, b = 0, c = 0;
};

class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Creates the window hidden, with the given client size, centred on the desktop.
    bool Create(const char* title, int clientWidth, int clientHeight);
    void Destroy();
    bool IsOpen() const { return m_native != nullptr; }
    // Makes the window anew as one that OpenGL can draw in (same title, size, position and
    // visibility), unless it is one already. False, with the window unchanged, where the display has
    // no OpenGL.
    bool MakeOpenGL();

    void Show(bool show);
    void Minimize();
    // Gives the window this client size and centres it on the desktop.
    void SetClientSize(int width, int height);
    void Move(int x, int y);
    bool GetPosition(int& x, int& y) const;
    bool GetClientSize(int& width, int& height) const;

    // Whatever the owner wants to find from an event (the application frame keeps its window object).
    void SetOwner(void* owner) { m_owner = owner; }
    void* Owner() const { return m_owner; }

    // For the platform layer's own back-ends (drawing): the native window, an SDL_Window.
    void* Native() const { return m_native; }
    uint32_t Id() const { return m_id; }

private:
    void* m_native = nullptr;
    void* m_owner = nullptr;
    uint32_t m_id = 0;
};

// The size of the desktop the window lies on (the first display); false when there is no display.
bool GetDesktopSize(int& width, int& height);

// Takes the next event, false when none is waiting. Events of the window system, posted events and
// termination signals all arrive here.
bool PollEvent(WindowEvent& event);
// Puts an event at the end of the queue (tests, and the frame's own messages).
void PostEvent(const WindowEvent& event);
// The loop's end: a QUIT event with this code.
void PostQuit(int code);

// From now on SIGINT and SIGTERM end the program through the message loop (a QUIT event with b = 1),
// so that its orderly shutdown runs and writes its files; SIGXFSZ is ignored, so that a file-size limit
// fails the write instead of killing the program.
void CatchTerminationSignals();
bool TerminationRequested();

// When the connection to the display breaks, the program cannot go on: no call of the window system
// may run after that. It then says so on stderr, runs the handler (on whatever thread met the loss,
// while the others wait) to write what must not be lost, and ends at once with exit status 1, without
// its exit handlers. The handler must not call the window system; a null one writes nothing.
void SetDisplayLostHandler(void (*handler)());

// The pointer's display counter: show adds one, hide takes one away, and the pointer is visible over the
// window while the counter is 0 or more (it starts at 0). Returns the new counter.
int ShowCursor(bool show);
bool IsCursorShown();

// Message boxes. Types and answers keep the numbers every caller of the game uses.
enum {
    BOX_OK = 0x00,
    BOX_OKCANCEL = 0x01,
    BOX_YESNO = 0x04,
    BOX_BUTTONS = 0x0F,
    BOX_ICON_ERROR = 0x10,
    BOX_ICON_QUESTION = 0x20,
    BOX_ICON_WARNING = 0x30,
    BOX_ICON_INFORMATION = 0x40,
    BOX_ICONS = 0xF0,
};
enum { ANSWER_NONE = 0, ANSWER_OK = 1, ANSWER_CANCEL = 2, ANSWER_YES = 6, ANSWER_NO = 7 };

// One box as it would be shown. Texts are UTF-8; raw* keep the code-page bytes the caller gave.
struct BoxRequest {
    struct Button {
        std::string text;  // UTF-8
        int answer;
        // A check box: a click or Space ticks and unticks it, and the box, however it is closed, then
        // answers with this answer while it is ticked.
        bool check = false;
    };
    std::string text, caption;
    std::string rawText, rawCaption;
    int type = BOX_OK;  // BOX_ icon bits; the buttons are listed in buttons
    std::vector<Button> buttons;
    int defaultAnswer = ANSWER_OK;  // Return
    int escapeAnswer = ANSWER_OK;   // Esc, the close box, and the answer when the box cannot be shown
    bool owned = false;             // shown on a window rather than on its own
};

// A hook answers every box instead of showing it (tests); an empty hook shows boxes again.
using BoxHook = std::function<int(const BoxRequest&)>;
void SetBoxHook(BoxHook hook);

// Shows a message box (text and caption in the code page; a null caption reads "Error") and returns
// its ANSWER_. A termination signal while a box is open answers it with its escape answer (the box is
// taken down), and once one has come no box is shown. Where no box can be shown (no display, headless
// drivers) the text goes to stderr and the answer is the escape answer, the one that ends the question
// without going on: OK, Cancel, No.
// words names the Yes and No buttons in the program's language (code page), as the system's own boxes
// would; a missing or empty word reads "Yes" or "No".
struct BoxWords {
    const char* yes = nullptr;
    const char* no = nullptr;
};
int ShowMessageBox(Window* owner, const char* text, const char* caption, int type,
                   const BoxWords& words = {});
// A box of the caller's own buttons (texts in the code page, as are rawText and rawCaption); returns
// the chosen button's answer, or escapeAnswer when it is closed or cannot be shown.
int ShowBox(Window* owner, BoxRequest request);

// True when boxes and windows cannot be seen: the dummy or offscreen video driver, or no display.
bool IsHeadless();

}  // namespace platform
