# Warnings are applied PRIVATE to each of our own targets, so that nothing
# leaks into code that links them. GCC and Clang only: the 128-bit values
# (lib/address/uint128.h) are theirs.
function(ipconv_set_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion)
  if(IPCONV_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
