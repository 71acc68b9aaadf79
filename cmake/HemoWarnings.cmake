# One interface target carries the warning flags; -Werror when CI is set (in the
# environment or as -DCI=ON).
add_library(hemo_warnings INTERFACE)
target_compile_options(hemo_warnings INTERFACE -Wall -Wextra)
if(DEFINED ENV{CI} OR CI)
  target_compile_options(hemo_warnings INTERFACE -Werror)
endif()
