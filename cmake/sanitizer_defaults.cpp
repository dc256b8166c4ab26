// Compiled into every sanitized program (cmake/zeral.cmake), beside the leak checker's suppressions.

// The stack of each allocation is taken by the slow unwinder, which reads each library's unwind
// tables: the system libraries are built without frame pointers, so the fast one loses every frame
// inside them, and the suppressions (scripts/leak-sanitizer.supp) name such frames. ASAN_OPTIONS still
// overrides it.
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}

// Mesa's shader compiler (LLVM, in the software rasteriser) registers the unwind tables of the code it
// makes with the unwinder. The unwinder then sorts those tables on its next unwind, allocating while
// it holds its lock; under the slow unwinder that allocation unwinds in turn and waits for the lock its
// own thread holds, and the program hangs. Nothing unwinds through shader code, so the programs do not
// register its tables.
extern "C" void __register_frame(void*) {}
extern "C" void __deregister_frame(void*) {}
