# The maker's public key, built into Narvel.exe: Narvel installs only what that key
# signed. NARVEL_PUBLIC_KEY names its PEM file (ECDSA P-256). Left empty, a test key pair
# is made in the build tree (release-key/), whose private half the tests sign with; it
# never leaves the build tree, and a build for release must name the maker's key.
set(NARVEL_PUBLIC_KEY "" CACHE FILEPATH "The maker's public key (PEM, ECDSA P-256); empty: a test key made in the build tree")

find_program(VORNA_OPENSSL openssl)
if(NOT VORNA_OPENSSL)
  message(FATAL_ERROR "The openssl command is needed to read the release key (Debian: openssl)")
endif()

set(key_dir "${CMAKE_BINARY_DIR}/release-key")
file(MAKE_DIRECTORY "${key_dir}")
if(NARVEL_PUBLIC_KEY STREQUAL "")
  set(NARVEL_TEST_SIGNING_KEY "${key_dir}/test-signing-key.pem")
  if(NOT EXISTS "${NARVEL_TEST_SIGNING_KEY}")
    execute_process(COMMAND "${VORNA_OPENSSL}" ecparam -name prime256v1 -genkey -noout -out "${NARVEL_TEST_SIGNING_KEY}"
                    RESULT_VARIABLE made)
    if(NOT made EQUAL 0)
      message(FATAL_ERROR "No test key could be made in ${key_dir}")
    endif()
  endif()
  set(public_pem "${key_dir}/test-public-key.pem")
  execute_process(COMMAND "${VORNA_OPENSSL}" ec -in "${NARVEL_TEST_SIGNING_KEY}" -pubout -out "${public_pem}"
                  RESULT_VARIABLE made ERROR_QUIET)
else()
  set(NARVEL_TEST_SIGNING_KEY "")
  set(public_pem "${NARVEL_PUBLIC_KEY}")
  set(made 0)
endif()
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${public_pem}")

# The key as DER: a P-256 SubjectPublicKeyInfo is this prefix and the point's X and Y.
set(der "${key_dir}/public-key.der")
if(made EQUAL 0)
  execute_process(COMMAND "${VORNA_OPENSSL}" pkey -pubin -in "${public_pem}" -outform DER -out "${der}"
                  RESULT_VARIABLE made ERROR_QUIET)
endif()
set(der_hex "")
if(made EQUAL 0)
  file(READ "${der}" der_hex HEX)
endif()
set(p256_prefix "3059301306072a8648ce3d020106082a8648ce3d03010703420004")
string(LENGTH "${der_hex}" der_length)
if(der_length EQUAL 182)
  string(SUBSTRING "${der_hex}" 0 54 prefix)
endif()
if(NOT der_length EQUAL 182 OR NOT prefix STREQUAL p256_prefix)
  message(FATAL_ERROR "${public_pem} is not an ECDSA P-256 public key in PEM")
endif()
string(SUBSTRING "${der_hex}" 54 128 point)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," NARVEL_PUBLIC_KEY_BYTES "${point}")
configure_file("${PROJECT_SOURCE_DIR}/updater/public_key.h.in" "${CMAKE_BINARY_DIR}/generated/narvel_public_key.h" @ONLY)

add_library(narvel_public_key INTERFACE)
target_include_directories(narvel_public_key INTERFACE "${CMAKE_BINARY_DIR}/generated")
