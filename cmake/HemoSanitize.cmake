# A build that checks memory and undefined behaviour as the program runs:
#   cmake -DHEMO_SANITIZE=address,undefined ...   (scripts/check-sanitizers)
# Every target, the precompiled headers and the test helpers among them, is compiled
# and linked with the same checks. A fault stops the program at once with its report:
# a test that meets one fails, it does not log and go on.
set(HEMO_SANITIZE "" CACHE STRING "Sanitizers to build with, comma-separated (address, undefined); empty for none")

if(HEMO_SANITIZE)
  set(HEMO_SANITIZE_FLAGS -fsanitize=${HEMO_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${HEMO_SANITIZE})
  # The address checker tests each memory access by a call into its library rather than
  # by a check written out inline at every access: the same checks, less code for the
  # compiler to generate (the checked build's compile time is mostly code generation):
  # the system's code and the platform layers compile in an eighth to a quarter less time,
  # the tests in about a twentieth less, and the suite runs no slower, its time being
  # spent mostly in Qt's own libraries.
  if(HEMO_SANITIZE MATCHES "address")
    list(APPEND HEMO_SANITIZE_FLAGS --param=asan-instrumentation-with-call-threshold=0)
  endif()
  # The program's code is checked unoptimised (-O0, the system's code too): the build
  # takes about a twentieth less time than at -O1 and the suite runs no slower, its time
  # being spent in Qt's libraries and the checks' own; a report points at the line at
  # fault, and no access is optimised away from the checks. The checker's reports name
  # file and line from the line tables, so they stay.
  list(APPEND HEMO_SANITIZE_FLAGS -O0 -g1)
  set(HEMO_LIGHT_O -O0)
endif()

# What is checked: the program's code, every library and executable of src/ and the
# helper programs the tests start (those built on the program's precompiled header), is
# compiled with the checks; the tests' own code (the test programs and their support,
# on the tests' header) is compiled exactly as in the plain build, so that the compiler
# cache hands the checked build the plain build's objects for it. Every executable is
# linked with the checks' runtime: the allocator, the leak check and the checked library
# calls (copies, string functions) serve the tests' code too.
#
# A function of a header that both kinds of code use (QString::size(), a QList's
# operator[], an inline function of ours) is compiled into the objects of both, and the
# linker keeps the first copy it meets. A test program therefore loads the program's
# libraries whole before its own objects: the program's checked copies are the ones
# kept, and its reads through them are checked as before (the test
# CheckedBuild.TheProgramsReadsThroughSharedInlineFunctionsAreChecked).
#
# Every executable also carries the checks' settings (cmake/sanitizers/SanitizerDefaults.cpp),
# so that the program, a test or a helper a test starts behaves the same however it is
# started. Called once all targets exist.

# The libraries of the program's code that `target` links, directly or through others.
function(hemo_program_libraries_of target out)
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    get_target_property(links ${current} LINK_LIBRARIES)
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    foreach(item IN LISTS links interface)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.+)>$" "\\1" item "${item}")
      if(NOT TARGET "${item}" OR item IN_LIST seen)
        continue()
      endif()
      get_target_property(imported ${item} IMPORTED)
      get_target_property(type ${item} TYPE)
      if(imported OR type STREQUAL "INTERFACE_LIBRARY")
        continue()
      endif()
      list(APPEND seen ${item})
      list(APPEND queue ${item})
    endforeach()
  endwhile()
  set(program)
  foreach(item ${seen})
    hemo_checked_kind(${item} kind)
    get_target_property(type ${item} TYPE)
    if(kind STREQUAL "code" AND type STREQUAL "STATIC_LIBRARY")
      list(APPEND program ${item})
    endif()
  endforeach()
  set(${out} ${program} PARENT_SCOPE)
endfunction()

# "test" for the tests' own code (built on the tests' precompiled header, or kept in
# tests/ and not built on the program's), "code" for everything else.
function(hemo_checked_kind target out)
  get_target_property(kind ${target} HEMO_PCH_KIND)
  if(NOT kind)
    get_target_property(dir ${target} SOURCE_DIR)
    string(FIND "${dir}/" "${CMAKE_SOURCE_DIR}/tests/" at)
    if(at EQUAL 0)
      set(kind test)
    else()
      set(kind code)
    endif()
  endif()
  set(${out} ${kind} PARENT_SCOPE)
endfunction()

function(hemo_sanitize_executables dir)
  if(NOT HEMO_SANITIZE)
    return()
  endif()
  set(defaults ${CMAKE_SOURCE_DIR}/cmake/sanitizers/SanitizerDefaults.cpp)
  hemo_targets_under(${dir} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    hemo_checked_kind(${target} kind)
    if(kind STREQUAL "code")
      target_compile_options(${target} PRIVATE ${HEMO_SANITIZE_FLAGS})
    endif()
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE ${defaults})
      # Linked at a fixed address: a position-independent checked program spends a
      # good part of every start relocating the checks' own tables.
      target_link_options(${target} PRIVATE -no-pie)
      set_source_files_properties(${defaults} TARGET_DIRECTORY ${target}
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
      if(kind STREQUAL "test")
        hemo_program_libraries_of(${target} program)
        if(program)
          list(TRANSFORM program REPLACE "^(.+)$" "-Wl,$<TARGET_FILE:\\1>")
          string(JOIN " " whole ${program})
          target_link_options(${target} PRIVATE "SHELL:-Wl,--whole-archive ${whole} -Wl,--no-whole-archive")
        endif()
      endif()
    endif()
  endforeach()
endfunction()
