// The xrandr cases run some 2,300 clients from one process. AddressSanitizer
// keeps freed memory in quarantine, 256 MB by default: the process grows to
// that, and every fork then copies its page tables, which took the program
// from 50 s to 87 s. A smaller quarantine keeps it at the first. ASAN_OPTIONS
// still overrides it; a build without the sanitizer never calls it.
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
