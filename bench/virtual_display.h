#pragma once
// The benchmarks' X server (testsupport::Xvfb), started when it is made, so that a benchmark that needs
// a real window runs the same on a machine without one: DISPLAY names it and SDL uses its X11 driver.

#include <cstdlib>
#include <string>

#include "tests/support/xvfb.h"

namespace benchdisplay {

class VirtualDisplay {
public:
    VirtualDisplay() {
        if (!server_.Start("1920x1080x24", 60000)) return;
        setenv("DISPLAY", server_.display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    bool ok() const { return !server_.display().empty(); }
    const std::string& display() const { return server_.display(); }

private:
    testsupport::Xvfb server_;
};

}  // namespace benchdisplay
