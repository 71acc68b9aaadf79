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
function(hemo_light_flags target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1 -g1> $<$<CONFIG:Release>:-O1>)
endfunction()

# A target's files compiled a few at a time in one unit: the precompiled header is
# loaded and the system's headers are read once per unit instead of once per file,
# which halves the share of a clean build of the targets that take it (the tests,
# the system's windows and procedures, the hospital's databases). A name a file keeps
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
