#pragma once
// The X client library's error handlers for the whole process, once the video system runs on X11.

namespace platform {

// A broken connection ends the program as SetDisplayLostHandler says; an error the server sends about
// one request is said on stderr and the program goes on.
void WatchX11Errors();

}  // namespace platform
