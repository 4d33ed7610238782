# Installation and packages. `cmake --install` puts the program (and, outside
# Windows, its manual page) where GNUInstallDirs says; CPack turns the same
# install tree into a .deb on Linux and a .zip on Windows.
include(GNUInstallDirs)

if(WIN32)
  # The zip is unpacked anywhere and started from there: the program and the
  # README side by side, no bin/ to look for.
  install(TARGETS ipconv RUNTIME DESTINATION .)
  install(FILES README.md DESTINATION .)
else()
  install(TARGETS ipconv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

  configure_file(resources/ipconv.1.in "${PROJECT_BINARY_DIR}/resources/ipconv.1" @ONLY)
  # Manual pages are installed compressed. -n keeps the name and time out of
  # the archive, so that the same page gives the same package.
  find_program(IPCONV_GZIP gzip)
  if(IPCONV_GZIP)
    execute_process(
      COMMAND "${IPCONV_GZIP}" -9nc "${PROJECT_BINARY_DIR}/resources/ipconv.1"
      OUTPUT_FILE "${PROJECT_BINARY_DIR}/resources/ipconv.1.gz"
      COMMAND_ERROR_IS_FATAL ANY)
    set(manual_page "${PROJECT_BINARY_DIR}/resources/ipconv.1.gz")
  else()
    set(manual_page "${PROJECT_BINARY_DIR}/resources/ipconv.1")
  endif()
  install(FILES "${manual_page}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_PACKAGE_NAME ipconv)
set(CPACK_PACKAGE_VENDOR "ipconv developers")
set(CPACK_PACKAGE_CONTACT "ipconv developers <ipconv@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Converts IP address texts at a numbered console menu: IPv4 dotted quads\n"
  "to and from IPv4-mapped IPv6, 6to4 IPv6, the 32-bit decimal value and the\n"
  "32-character binary text; IPv6 texts to and from the 128-bit decimal value\n"
  "and the 128-character binary text.")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  # CPack names every Windows package win32 unless the compiler is MSVC.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  endif()
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # ipconv_<version>_<arch>.deb
  set(CPACK_DEBIAN_PACKAGE_SECTION net)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Depends on the C and C++ runtime versions the binary was linked against.
  find_program(IPCONV_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(IPCONV_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()
else()
  set(CPACK_GENERATOR TGZ)
endif()

include(CPack)
