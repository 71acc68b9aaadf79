// The settings of the address and undefined-behaviour checks, built into every
// executable of a checked build (cmake/HemoSanitize.cmake). The runtime reads them
// before main(); ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS still override them.

extern "C" {

// The first fault ends the program with its report; leaks are reported at its end.
//
// intercept_tls_get_addr=0: the compiler's runtime misreads the size of the thread
// storage that libjpeg (loaded with Qt's JPEG image plugin, the first time a picture
// is drawn) keeps in a block allocated at run time, records a range of garbage for it,
// and the leak check at the end of the program then reads that range and crashes
// ("Tracer caught signal 11", "DTLS ... at 0x00000001a972") about once in ten runs
// under load. Not tracking such blocks leaves them out of the leak check's roots; no
// code of ours keeps its thread storage in one (it is in the program or in the libraries
// loaded at start, which the check reads as before).
//
// quarantine_size_mb=16: a freed block is kept from reuse, so that a touch of it is
// reported, until 16 MB more have been freed (the runtime's default is 256 MB). A window
// deleted under its own handler is touched within the same event, long before that; and
// with the default, a test that allocates less than 256 MB in all never reuses a block,
// so every allocation lands on fresh pages: the database's first start and every test
// ran three to four times slower for nothing the check could find.
const char* __asan_default_options() {
    return "halt_on_error=1:detect_leaks=1:strict_string_checks=1:check_initialization_order=1:"
           "intercept_tls_get_addr=0:quarantine_size_mb=16";
}

// Leaks the leak check does not report: blocks that the system's libraries make and
// keep, with no frame of ours in their stack.
// - The count block of a weak pointer that Qt's accessibility takes on a widget whose
//   text is set while its window is built (met by the sweep of every window with the
//   server gone, on the assessment list and the receivable entry). The stack the check
//   records ends in Qt's getAndRef, the frames that took it being Qt's own; a leaked
//   object of ours is still reported (the block alone is 16 bytes, never an object).
// - The font configuration library's pattern, which Qt's font database lets go of only
//   when the application object goes (see desktop-leaks.supp).
// - The print system's client library's strings of a printer's paper table, which it
//   makes when Qt's print support reads a printer's description and never lets go of
//   (every frame of the stack is the library's own).
const char* __lsan_default_suppressions() {
    return "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n"
           "leak:libfontconfig.so\n"
           "leak:_ppdCacheCreateWithPPD\n";
}

const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1";
}

}
