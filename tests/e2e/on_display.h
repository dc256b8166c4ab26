#pragma once
// The player in a virtual X server, as the tests that press keys and click start it.

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/player.h"
#include "tests/support/display/virtual_display.h"

namespace e2e {

// Starts the player of folder on x (SDL's X11 driver), answers its start notice, waits for its frame
// loop and gives its window the keyboard; *window is then the window's id. A failure says which step
// failed, with the player's log.
::testing::AssertionResult StartWithTheKeyboard(const testsupport::VirtualDisplay& x, Player& player,
                                                const GameFolder& folder, int timeoutMs, std::string* window);

// The xdotool command with its arguments, bounded by timeoutMs, as a shell line.
std::string XdotoolLine(const testsupport::VirtualDisplay& x, int timeoutMs, const std::string& arguments);

}  // namespace e2e
