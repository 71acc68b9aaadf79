# A build that checks memory and undefined behaviour as the program runs:
#   cmake -DHEMO_SANITIZE=address,undefined ...   (scripts/check-sanitizers)
# Every target, the precompiled headers and the test helpers among them, is compiled
# and linked with the same checks. A fault stops the program at once with its report:
# a test that meets one fails, it does not log and go on.
set(HEMO_SANITIZE "" CACHE STRING "Sanitizers to build with, comma-separated (address, undefined); empty for none")

if(HEMO_SANITIZE)
  add_compile_options(-fsanitize=${HEMO_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${HEMO_SANITIZE})
  # The address checker tests each memory access by a call into its library rather than
  # by a check written out inline at every access: the same checks, less code for the
  # compiler to generate (the checked build's compile time is mostly code generation):
  # the system's code and the platform layers compile in an eighth to a quarter less time,
  # the tests in about a twentieth less, and the suite runs no slower, its time being
  # spent mostly in Qt's own libraries.
  if(HEMO_SANITIZE MATCHES "address")
    add_compile_options(--param=asan-instrumentation-with-call-threshold=0)
  endif()
  # The code is checked unoptimised (-O0, every target, the system's code too): the
  # build takes about a twentieth less time than at -O1 and the suite runs no slower,
  # its time being spent in Qt's libraries and the checks' own; a report points at the
  # line at fault, and no access is optimised away from the checks.
  # The checker's reports name file and line from the line tables, so they stay.
  set(HEMO_G -g1)
  set(HEMO_LIGHT_O -O0)
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O0 ${HEMO_G} -DNDEBUG")
endif()

# Every executable carries the checks' settings (cmake/sanitizers/SanitizerDefaults.cpp),
# so that the program, a test or a helper a test starts behaves the same however it is
# started. Called once all targets exist.
function(hemo_sanitize_executables dir)
  if(NOT HEMO_SANITIZE)
    return()
  endif()
  set(defaults ${CMAKE_SOURCE_DIR}/cmake/sanitizers/SanitizerDefaults.cpp)
  hemo_targets_under(${dir} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE ${defaults})
      # Linked at a fixed address: a position-independent checked program spends a
      # good part of every start relocating the checks' own tables.
      target_link_options(${target} PRIVATE -no-pie)
      set_source_files_properties(${defaults} TARGET_DIRECTORY ${target}
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
