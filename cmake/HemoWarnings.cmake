# One interface target carries the warning flags. Warnings are errors in every
# build, so a local build and CI compile the same command lines and share the
# compiler cache.
add_library(hemo_warnings INTERFACE)
target_compile_options(hemo_warnings INTERFACE -Wall -Wextra -Werror)
