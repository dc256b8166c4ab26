// A program built as the tests are, for the leak check's own test (leak_check_test.sh). It looks a
// face up through the glyph fonts, which loads fontconfig's configuration and keeps it to the exit, as
// the tests do (fontconfig holds a few bytes of it where the leak checker cannot see them). Given
// "forget", it also makes a fontconfig pattern and a character set and drops them, as a fault in the
// fonts code would.

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <thread>

#include "platform/fonts.h"

int main(int argc, char** argv) {
    platform::GetGlyphFont("IPAGothic", "ja", 16, 0, 400);
    if (argc > 1 && std::strcmp(argv[1], "forget") == 0) {
        // On a thread that ends, so that no copy of the pointers stays on a stack the check reads.
        std::thread([] {
            FcPatternCreate();
            FcCharSetCreate();
        }).join();
    }
    return 0;
}
