// Choice of the kernel set at run time.
#include "engine/draw/kernels.h"

namespace draw {
namespace {

// Fills both kernel tables on first use and asks the processor whether it runs AVX2. Drawing code
// then reads one shared current pointer, which selection moves between the tables.
struct KernelSets {
    KernelTable sets[2];
    int count = 0;
    bool runs[2] = {false, false};
    const KernelTable* current = nullptr;
    const KernelTable* best = nullptr;

    KernelSets() {
        FillKernelTableSse2(&sets[0]);
        FillKernelTableAvx2(&sets[1]);
        count = 2;
        runs[0] = true;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_cpu_init();
        runs[1] = __builtin_cpu_supports("avx2") != 0;
#endif
        best = runs[1] ? &sets[1] : &sets[0];
        current = best;
    }
};

// Built on the first call, so static initialisers may use it too; current and best point into the
// object itself, so a copy would still refer to the original.
KernelSets& Sets() {
    static KernelSets sets;
    return sets;
}

}  // namespace

const KernelTable& Kernels() {
    return *Sets().current;
}

int KernelSetCount() {
    return Sets().count;
}

const char* KernelSetName(int index) {
    return index >= 0 && index < Sets().count ? Sets().sets[index].name : "";
}

int SelectKernels(int index) {
    KernelSets& s = Sets();
    // Without AVX2, index 1 is still counted and named but refused here.
    if (index < 0 || index >= s.count || !s.runs[index]) return 0;
    s.current = &s.sets[index];
    return 1;
}

void SelectDefaultKernels() {
    Sets().current = Sets().best;
}

}  // namespace draw
