# One interface target carries the warning flags; -Werror when CI is set.
add_library(hemo_warnings INTERFACE)
target_compile_options(hemo_warnings INTERFACE -Wall -Wextra)
if(DEFINED ENV{CI})
  target_compile_options(hemo_warnings INTERFACE -Werror)
endif()
