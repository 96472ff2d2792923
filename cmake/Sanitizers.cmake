# -DVORNA_SANITIZE=ON builds the native tree with AddressSanitizer and UndefinedBehaviorSanitizer
# in every target, so the whole native test suite also runs as a check of memory and of
# undefined behaviour (scripts/test.sh does this in build/sanitize). A fault stops the
# program at once: nothing undefined is let go on.
option(VORNA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(VORNA_SANITIZE)
  if(WIN32)
    message(FATAL_ERROR "VORNA_SANITIZE is for the native tree")
  endif()
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
