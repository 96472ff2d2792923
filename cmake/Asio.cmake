# Standalone Asio from Debian's libasio-dev. The native build sees it in /usr/include
# anyway; the cross build must not see the rest of /usr/include, so it gets a folder of
# its own that holds only asio.hpp and asio/.
find_path(VORNA_ASIO_INCLUDE asio.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)

add_library(asio_headers INTERFACE)
# ASIO_DISABLE_STD_ALIGNED_ALLOC: asio picks its allocation for handlers by whether the C++
# library was seen before its own configuration, so a file that includes asio first would
# take memory with operator new that a file including it later frees with free(); with the
# choice fixed every file allocates and frees alike (the Windows build had no other choice).
target_compile_definitions(asio_headers INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED
                                                  ASIO_DISABLE_STD_ALIGNED_ALLOC)
if(CMAKE_CROSSCOMPILING)
  set(asio_only "${CMAKE_BINARY_DIR}/asio-include")
  file(MAKE_DIRECTORY "${asio_only}")
  file(CREATE_LINK "${VORNA_ASIO_INCLUDE}/asio.hpp" "${asio_only}/asio.hpp" SYMBOLIC)
  file(CREATE_LINK "${VORNA_ASIO_INCLUDE}/asio" "${asio_only}/asio" SYMBOLIC)
  target_include_directories(asio_headers SYSTEM INTERFACE "${asio_only}")
else()
  target_include_directories(asio_headers SYSTEM INTERFACE "${VORNA_ASIO_INCLUDE}")
endif()
if(WIN32)
  # Windows 7 is the oldest system the programs run on.
  target_compile_definitions(asio_headers INTERFACE _WIN32_WINNT=0x0601)
  target_link_libraries(asio_headers INTERFACE ws2_32 mswsock)
else()
  find_package(Threads REQUIRED)
  target_link_libraries(asio_headers INTERFACE Threads::Threads)
endif()
