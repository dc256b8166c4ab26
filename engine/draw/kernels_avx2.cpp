// The kernels for AVX2, eight pixels at a time. This file alone is compiled with -mavx2 and runs only
// where the processor reports AVX2; everything in it is private to it.
#include <cstdint>
#include <cstring>
#if defined(__SSE2__) || defined(__AVX2__)
#include <immintrin.h>
#endif

#include "engine/draw/kernels.h"

namespace {
using namespace draw;
#define KN 8
#include "engine/draw/kernel_impl.inc"
#undef KN
}  // namespace

void draw::FillKernelTableAvx2(KernelTable* table) {
    FillTable(table);
    table->name = "avx2";
}
