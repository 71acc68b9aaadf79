// The settings of the address and undefined-behaviour checks, built into every
// executable of a checked build (cmake/HemoSanitize.cmake). The runtime reads them
// before main(); ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS still override them.

extern "C" {

// The first fault ends the program with its report.
const char* __asan_default_options() {
    return "halt_on_error=1:detect_leaks=1:strict_string_checks=1:check_initialization_order=1";
}

const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1";
}

}
