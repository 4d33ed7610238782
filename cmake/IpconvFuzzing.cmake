# libFuzzer comes with clang only. The code under test gets coverage
# instrumentation here; the fuzz targets link the fuzzing engine itself
# (fuzz/CMakeLists.txt). Configure with IPCONV_SANITIZE as well, so that
# memory errors and undefined behaviour stop a run instead of passing.
if(IPCONV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "IPCONV_FUZZ needs clang: configure with CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
