// Linked into the executables of the sanitizer build only.
//
// GCC 12's LeakSanitizer follows blocks of dynamic TLS through its hook on __tls_get_addr and, for
// a block it did not allocate that happens to start 16 bytes into a page, reads a header glibc no
// longer writes there. Mesa's driver, loaded with dlopen by SDL, has such blocks, and the bogus
// range it then scans at exit crashes the leak check's tracer ("Tracer caught signal 11") after
// the test itself passed, depending only on where the blocks land. Without the hook the blocks
// are still scanned as the heap chunks they are, reached through the thread's DTV, so no leak
// goes unseen. Options given in ASAN_OPTIONS still override these.
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
