#pragma once
// The accelerated back-end's debug texts (device objects refused, resets): on stderr while
// ZERAL_TRACE is set, silent otherwise.

void D3DDebugText(const char* text);
