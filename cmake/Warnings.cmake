add_library(vorna_warnings INTERFACE)
target_compile_options(vorna_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
