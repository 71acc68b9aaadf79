# What keeps a build on a small machine short.
#
# The linker: lld links the large test programs in about a third of the time
# the default linker takes.
find_program(HEMO_LLD ld.lld)
if(HEMO_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# The system's windows and procedures and the demo unit are compiled lighter than
# the platform layers that the benchmarks time: -O1, at about two thirds of the
# compile time. The debug information stays the build type's own (line tables in
# RelWithDebInfo, none in Release): GCC takes a precompiled header only when it matches.
# (The checked build sets HEMO_LIGHT_O to its own level: cmake/HemoSanitize.cmake.)
set(HEMO_LIGHT_O -O1)
function(hemo_light_flags target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:${HEMO_LIGHT_O} ${HEMO_G}> $<$<CONFIG:Release>:-O1>)
endfunction()

# A target's files compiled a few at a time in one unit: the precompiled header is
# loaded and the system's headers are read once per unit instead of once per file,
# which halves the share of a clean build of the targets that take it (the tests and
# their support, the system's windows and procedures, the main window, the hospital's
# databases, the platform layers). A file with compile definitions of its own is
# compiled alone (CMake leaves it out of the units). A name a file keeps
# to itself lives in an anonymous namespace and is not given twice in one target.
# GoogleTest's test classes derive from a fixture in an anonymous namespace, which
# GCC reports only for files that are not the unit's own.
option(HEMO_UNITY "Compile the larger targets' files a few at a time" ON)
function(hemo_unity target)
  if(HEMO_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# The targets made in a directory and in every directory below it, into `out`.
function(hemo_targets_under dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    hemo_targets_under(${sub} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Qt's meta-object compiler runs only for the targets that declare a Q_OBJECT (or a
# gadget, or a namespace with meta-data). With AUTOMOC on, a target whose files declare
# none still gets a scan step and an empty generated unit, which compiles with the
# whole precompiled header: seconds each, for the dozens of test programs, helpers and
# benchmarks that declare no Q_OBJECT. Called once all targets exist; a target that
# gains its first Q_OBJECT needs cmake to run again (any build does when a file is added).
function(hemo_automoc_where_needed dir)
  hemo_targets_under(${dir} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|MODULE_LIBRARY)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(needs OFF)
    foreach(source ${sources})
      if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(h|hpp|cpp)$")
        continue()
      endif()
      if(NOT IS_ABSOLUTE "${source}")
        set(source "${source_dir}/${source}")
      endif()
      if(EXISTS "${source}")
        file(STRINGS "${source}" declares REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
        if(declares)
          set(needs ON)
          break()
        endif()
      endif()
    endforeach()
    set_target_properties(${target} PROPERTIES AUTOMOC ${needs})
  endforeach()
endfunction()
