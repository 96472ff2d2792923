add_library(vorna_warnings INTERFACE)
# -Wno-restrict: GCC 12 reports false overlaps inside std::string concatenation (GCC bug 105651).
target_compile_options(vorna_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Wno-restrict)
