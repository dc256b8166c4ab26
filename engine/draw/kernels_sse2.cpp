// The kernels for the baseline instruction set (SSE2 on x86-64), four pixels at a time.
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "engine/draw/kernels.h"

namespace {
using namespace draw;
#define KN 4
#include "engine/draw/kernel_impl.inc"
#undef KN
}  // namespace

void draw::FillKernelTableSse2(KernelTable* table) {
    FillTable(table);
    table->name = "sse2";
}
