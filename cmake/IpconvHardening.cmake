# Hardened builds, as Debian builds its own packages (dpkg-buildflags with
# hardening=+all), but set here so that no dpkg is needed: `make package`
# turns this on for the .deb. Everything we compile gets the flags, the
# library as much as the executable, since its code ends up in the binary.
#
# ELF targets only. Windows executables get ASLR (high entropy), DEP and
# no executable stack from the MinGW-w64 linker's defaults, and a
# stack protector there would mean linking libssp into ipconv.exe.
option(IPCONV_HARDEN "Build with stack protector, fortified libc calls, control-flow protection, PIE and full RELRO" OFF)

if(NOT IPCONV_HARDEN)
  return()
endif()
if(WIN32 OR APPLE OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  message(STATUS "IPCONV_HARDEN: nothing to add for this platform and compiler")
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

# Position-independent code, and a position-independent executable.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
check_pie_supported(LANGUAGES CXX)

# A flag the compiler does not know (-fcf-protection off x86, for one)
# is left out rather than failing the build.
function(ipconv_harden_compile_option flag variable)
  check_cxx_compiler_flag("${flag}" ${variable})
  if(${variable})
    add_compile_options("${flag}")
  endif()
endfunction()

ipconv_harden_compile_option(-fstack-protector-strong IPCONV_HAS_STACK_PROTECTOR_STRONG)
ipconv_harden_compile_option(-fstack-clash-protection IPCONV_HAS_STACK_CLASH_PROTECTION)
check_cxx_compiler_flag(-fcf-protection IPCONV_HAS_CF_PROTECTION)
if(IPCONV_HAS_CF_PROTECTION)
  add_compile_options(-fcf-protection)
else()
  # The arm64 counterpart: return addresses signed, branch targets marked.
  ipconv_harden_compile_option(-mbranch-protection=standard IPCONV_HAS_BRANCH_PROTECTION)
endif()
add_compile_options(-Wformat -Werror=format-security)

# _FORTIFY_SOURCE does nothing without optimisation (glibc warns about it),
# and it hides overflows from AddressSanitizer, whose own checks are finer.
# Level 3, because our copies all have sizes known only at run time, which
# level 2 leaves unchecked; glibc takes it as 2 with compilers older than
# GCC 12 or clang 9. Some compilers define it already; ours takes its place.
if(NOT IPCONV_SANITIZE)
  add_compile_options(
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=3>")
endif()

# Relocations read-only after start-up, with every symbol bound at
# start-up so that the whole table can be.
check_linker_flag(CXX "LINKER:-z,relro" IPCONV_HAS_RELRO)
check_linker_flag(CXX "LINKER:-z,now" IPCONV_HAS_BIND_NOW)
if(IPCONV_HAS_RELRO AND IPCONV_HAS_BIND_NOW)
  add_link_options("LINKER:-z,relro" "LINKER:-z,now")
endif()
