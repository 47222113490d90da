// Built into every program of the sanitizer build (see cmake/Sanitizer.cmake), so each test, tool
// and benchmark, and every player a test starts, reads the same defaults. ASAN_OPTIONS still
// overrides them.
//
// intercept_tls_get_addr=0: with it on, the runtime records each thread's blocks of dynamic
// thread-local storage (libraries loaded later, such as the GL driver's libLLVM) for the leak
// checker to scan at exit. It guesses a block's bounds from its address: a block at page offset 16
// is taken to follow a header of an older C library's layout. This C library allocates the blocks
// with malloc, in the sanitizer's own heap; when one lands at that offset (1 in 128 of the 32-byte
// chunks) the "header" is the chunk's own, the bounds are garbage, and the checker's thread
// crashes at exit ("Tracer caught signal 11"). Nothing is lost by turning it off: the blocks are
// heap chunks, reached from the thread's block table, which the thread's static storage (scanned)
// points to.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
