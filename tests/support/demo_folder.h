#pragma once
// The demo game in a folder of the test's own. A test run by CTest copies the demo that its fixture
// built once for the whole run (named by ZERAL_DEMO_BUILT); a test binary run by hand builds it anew
// with demo/build.sh, so that it never plays a demo older than its sources.

#include <string>

namespace testsupport {

// Writes the demo into folder (made when missing): true when it is there. *command is the command
// that was run, for the failure's message.
bool MakeDemo(const std::string& folder, std::string* command = nullptr);

}  // namespace testsupport
