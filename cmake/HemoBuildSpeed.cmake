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
