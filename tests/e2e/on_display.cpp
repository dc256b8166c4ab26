/*
 * Brings a player to the point where xdotool can press keys in it. The steps run in a fixed order,
 * each one only when the step before it has succeeded, since xdotool can focus a window only once
 * the frame loop runs and the window's id is known.
 */
#include "tests/e2e/on_display.h"

namespace e2e {

std::string XdotoolLine(const testsupport::VirtualDisplay& x, int timeoutMs, const std::string& arguments) {
    // The division drops the fraction, so 2500 becomes 2. Keep timeoutMs at 1000 or more: a limit
    // of 0 turns the timeout command's limit off.
    return "timeout " + std::to_string(timeoutMs / 1000) + " env " + x.Xdotool() + " " + arguments;
}

::testing::AssertionResult StartWithTheKeyboard(const testsupport::VirtualDisplay& x, Player& player,
                                                const GameFolder& folder, int timeoutMs,
                                                std::string* window) {
    // These must be pushed before Start, which lets them replace its own dummy video driver; the
    // sound driver stays the dummy one.
    player.environment.push_back("SDL_VIDEODRIVER=x11");
    player.environment.push_back("DISPLAY=" + x.display());
    if (!player.Start(folder)) return ::testing::AssertionFailure() << "the player did not start";
    if (!x.AnswerNotice(player, timeoutMs))
        return ::testing::AssertionFailure() << "the start notice was not answered\n" << player.Log();
    if (!player.WaitForLog("step: frame loop\n", timeoutMs))
        return ::testing::AssertionFailure() << "no frame loop\n" << player.Log();
    *window = x.WindowOf(player.pid(), timeoutMs);
    if (window->empty()) return ::testing::AssertionFailure() << "no window\n" << player.Log();
    if (!Run(XdotoolLine(x, timeoutMs, "windowfocus --sync " + *window)))
        return ::testing::AssertionFailure() << "the window did not get the keyboard\n" << player.Log();
    return ::testing::AssertionSuccess();
}

}  // namespace e2e
