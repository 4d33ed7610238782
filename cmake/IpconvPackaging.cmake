# Installation and packages. `cmake --install` puts the program (and, outside
# Windows, its manual page) where GNUInstallDirs says; CPack turns the same
# install tree into a .deb on Linux and a .zip on Windows.
include(GNUInstallDirs)

set(IPCONV_CONTACT "ipconv developers <ipconv@example.org>")

# The page is built apart, by emscripten (`make web`); the packages carry
# it when they are given it.
set(IPCONV_WEB_PAGE "" CACHE FILEPATH "ipconv.html, built by make web, to ship with ipconv")

if(WIN32)
  # The zip is unpacked anywhere and started from there: the program, the
  # README, the licence and the changelog side by side, no bin/ to look for.
  install(TARGETS ipconv RUNTIME DESTINATION .)
  install(FILES README.md LICENSE CHANGELOG.md DESTINATION .)
  if(IPCONV_WEB_PAGE)
    install(FILES "${IPCONV_WEB_PAGE}" DESTINATION .)
  endif()
else()
  install(TARGETS ipconv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(IPCONV_WEB_PAGE)
    install(FILES "${IPCONV_WEB_PAGE}" DESTINATION ${CMAKE_INSTALL_DATADIR}/ipconv)
  endif()
  # Debian strips its packages' programs of the compilers' version notes
  # too; a stripped install (CPack's, or `cmake --install --strip`) does
  # the same.
  if(CMAKE_STRIP)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(
          COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:ipconv>\"
          COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endif()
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
  # Where bash-completion looks for a command's completion when it is first
  # used; the file is named after the command.
  install(FILES resources/ipconv.bash-completion
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ipconv)

  # The licence and the changelog as Debian wants them, rewritten whenever
  # LICENSE or CHANGELOG.md changes.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/LICENSE" "${PROJECT_SOURCE_DIR}/CHANGELOG.md"
    "${PROJECT_SOURCE_DIR}/scripts/debian-docs")
  set(doc_dir "${PROJECT_BINARY_DIR}/doc")
  file(MAKE_DIRECTORY "${doc_dir}")
  foreach(document copyright changelog)
    if(document STREQUAL "copyright")
      set(arguments "${PROJECT_SOURCE_DIR}/LICENSE" "${PROJECT_NAME}" "${IPCONV_CONTACT}")
    else()
      set(arguments "${PROJECT_SOURCE_DIR}/CHANGELOG.md" "${PROJECT_NAME}" "${PROJECT_VERSION}"
        "${IPCONV_CONTACT}")
    endif()
    execute_process(
      COMMAND "${PROJECT_SOURCE_DIR}/scripts/debian-docs" ${document} ${arguments}
      OUTPUT_FILE "${doc_dir}/${document}"
      COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  set(changelog "${doc_dir}/changelog")
  if(IPCONV_GZIP)
    execute_process(
      COMMAND "${IPCONV_GZIP}" -9nc "${doc_dir}/changelog"
      OUTPUT_FILE "${doc_dir}/changelog.gz"
      COMMAND_ERROR_IS_FATAL ANY)
    set(changelog "${doc_dir}/changelog.gz")
  endif()
  install(FILES "${doc_dir}/copyright" "${changelog}" DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME ipconv)
set(CPACK_PACKAGE_VENDOR "ipconv developers")
set(CPACK_PACKAGE_CONTACT "${IPCONV_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Converts IP address texts at a numbered console menu or on the command\n"
  "line: IPv4 dotted quads to and from IPv4-mapped IPv6, 6to4 IPv6, the 32-bit\n"
  "decimal value and the 32-character binary text; IPv6 texts to and from the\n"
  "128-bit decimal value and the 128-character binary text. On the command\n"
  "line it converts values given as arguments or every line of standard\n"
  "input, and shows every form of an address at once.")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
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
