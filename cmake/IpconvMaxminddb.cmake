# libmaxminddb, MaxMind's own reader of MaxMind DB files, as the target
# ipconv::maxminddb.
#
# A native build links Debian's library (libmaxminddb-dev), found through
# pkg-config or, without it, by its header and library. The Windows build
# compiles Debian's source package of the library into ipconv.exe, so that
# the .zip needs no DLL, and the page compiles the same source with
# emscripten. IPCONV_MAXMINDDB_FROM_SOURCE asks for the source build
# elsewhere too (a sanitized build that should see into the library).
#
# The source comes from scripts/fetch-libmaxminddb-source, once per build
# directory; the tests take MaxMind's test databases from it as well
# (ipconv_maxminddb_source). IPCONV_MAXMINDDB_SOURCE_DIR names an unpacked
# source to use instead, for a machine that cannot reach Debian's archive.
include_guard(GLOBAL)

if(WIN32 OR EMSCRIPTEN)
  set(ipconv_maxminddb_default_source ON)
else()
  set(ipconv_maxminddb_default_source OFF)
endif()
option(IPCONV_MAXMINDDB_FROM_SOURCE "Compile libmaxminddb from Debian's source package"
  ${ipconv_maxminddb_default_source})
set(IPCONV_MAXMINDDB_SOURCE_DIR "" CACHE PATH
  "An unpacked libmaxminddb source to use instead of fetching Debian's")

# Sets VARIABLE to the unpacked source, fetching it on the first call.
function(ipconv_maxminddb_source variable)
  if(IPCONV_MAXMINDDB_SOURCE_DIR)
    set(source_dir "${IPCONV_MAXMINDDB_SOURCE_DIR}")
  else()
    execute_process(
      COMMAND "${PROJECT_SOURCE_DIR}/scripts/fetch-libmaxminddb-source"
              "${PROJECT_BINARY_DIR}/_deps/libmaxminddb"
      OUTPUT_VARIABLE source_dir
      OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR
        "Could not fetch Debian's source package of libmaxminddb (scripts/fetch-libmaxminddb-source). "
        "Install dpkg-dev (scripts/install-deps base), or set IPCONV_MAXMINDDB_SOURCE_DIR "
        "to an unpacked libmaxminddb source.")
    endif()
  endif()
  if(NOT EXISTS "${source_dir}/src/maxminddb.c" OR NOT EXISTS "${source_dir}/include/maxminddb.h")
    message(FATAL_ERROR "${source_dir} is not a libmaxminddb source")
  endif()
  set(${variable} "${source_dir}" PARENT_SCOPE)
endfunction()

if(TARGET ipconv::maxminddb)
  return()
endif()

if(NOT IPCONV_MAXMINDDB_FROM_SOURCE)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(IPCONV_LIBMAXMINDDB QUIET IMPORTED_TARGET libmaxminddb)
  endif()
  if(IPCONV_LIBMAXMINDDB_FOUND)
    add_library(ipconv::maxminddb ALIAS PkgConfig::IPCONV_LIBMAXMINDDB)
    message(STATUS "libmaxminddb ${IPCONV_LIBMAXMINDDB_VERSION} (pkg-config)")
  else()
    find_path(IPCONV_MAXMINDDB_INCLUDE_DIR maxminddb.h)
    find_library(IPCONV_MAXMINDDB_LIBRARY maxminddb)
    if(NOT IPCONV_MAXMINDDB_INCLUDE_DIR OR NOT IPCONV_MAXMINDDB_LIBRARY)
      message(FATAL_ERROR "libmaxminddb not found: install libmaxminddb-dev "
        "(scripts/install-deps program), or configure with -DIPCONV_MAXMINDDB_FROM_SOURCE=ON")
    endif()
    add_library(ipconv_maxminddb_system UNKNOWN IMPORTED)
    set_target_properties(ipconv_maxminddb_system PROPERTIES
      IMPORTED_LOCATION "${IPCONV_MAXMINDDB_LIBRARY}"
      INTERFACE_INCLUDE_DIRECTORIES "${IPCONV_MAXMINDDB_INCLUDE_DIR}")
    add_library(ipconv::maxminddb ALIAS ipconv_maxminddb_system)
    message(STATUS "libmaxminddb: ${IPCONV_MAXMINDDB_LIBRARY}")
  endif()
  return()
endif()

# The source build: the library's two C files, with the configuration
# header its own build would write, here into the build directory.
enable_language(C)
ipconv_maxminddb_source(ipconv_maxminddb_source_dir)

include(CheckTypeSize)
check_type_size("unsigned __int128" IPCONV_MMDB_UINT128 LANGUAGE C)
set(MMDB_UINT128_USING_MODE 0)
if(HAVE_IPCONV_MMDB_UINT128)
  set(MMDB_UINT128_IS_BYTE_ARRAY 0)
else()
  set(MMDB_UINT128_IS_BYTE_ARRAY 1)
endif()
set(ipconv_maxminddb_config_dir "${PROJECT_BINARY_DIR}/_deps/libmaxminddb/config")
configure_file("${ipconv_maxminddb_source_dir}/include/maxminddb_config.h.cmake.in"
  "${ipconv_maxminddb_config_dir}/maxminddb_config.h")

file(STRINGS "${ipconv_maxminddb_source_dir}/CMakeLists.txt" ipconv_maxminddb_version_line
  REGEX "^[ \t]*VERSION[ \t]+[0-9.]+")
string(REGEX MATCH "[0-9.]+" ipconv_maxminddb_version "${ipconv_maxminddb_version_line}")

add_library(ipconv_maxminddb STATIC
  "${ipconv_maxminddb_source_dir}/src/maxminddb.c"
  "${ipconv_maxminddb_source_dir}/src/data-pool.c")
add_library(ipconv::maxminddb ALIAS ipconv_maxminddb)
set_target_properties(ipconv_maxminddb PROPERTIES C_STANDARD 99 C_EXTENSIONS OFF)
# MaxMind's code as Debian ships it, which we do not change: emscripten's
# clang finds a volatile qualifier dropped, which is not ours to act on.
target_compile_options(ipconv_maxminddb PRIVATE -w)
target_include_directories(ipconv_maxminddb SYSTEM PUBLIC
  "${ipconv_maxminddb_source_dir}/include" "${ipconv_maxminddb_config_dir}")
target_compile_definitions(ipconv_maxminddb PRIVATE
  PACKAGE_VERSION="${ipconv_maxminddb_version}")
if(CMAKE_C_BYTE_ORDER STREQUAL "LITTLE_ENDIAN")
  target_compile_definitions(ipconv_maxminddb PRIVATE MMDB_LITTLE_ENDIAN=1)
endif()
if(WIN32)
  # getaddrinfo, for MMDB_lookup_string.
  target_link_libraries(ipconv_maxminddb PUBLIC ws2_32)
endif()
message(STATUS "libmaxminddb ${ipconv_maxminddb_version} compiled from ${ipconv_maxminddb_source_dir}")
