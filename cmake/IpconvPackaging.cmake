# Installation and packages. `cmake --install` puts the program (and, outside
# Windows, its manual page) where GNUInstallDirs says; CPack turns the same
# install tree into a .deb on Linux and a .zip on Windows.
include(GNUInstallDirs)

# The project, by the name the README gives it. It has no mail address,
# and Debian's fields must hold one (lintian: malformed-contact without
# it): a name under .invalid, which no mail can ever reach, says there is
# none rather than seem to be one.
set(IPCONV_CONTACT "ipconv <noreply@ipconv.invalid>")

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
  "Converts IP address texts exactly, at a numbered console menu or on the\n"
  "command line: IPv4 to and from IPv4-mapped and 6to4 IPv6, decimal, binary\n"
  "and hex; IPv6 to and from decimal and binary; prefixes, ranges and\n"
  "netmasks; reverse DNS names; MAC addresses in IPv6 (modified EUI-64).\n"
  "Given values or a stream of lines, or a field of each line of a table.\n"
  ".\n"
  "show tells every form of an address or prefix and what it is: its\n"
  "registered type, reverse DNS name and the IPv4 address it carries, as\n"
  "text, JSON, tsv or shell variables.\n"
  ".\n"
  "For networks and lists: aggregate (the fewest prefixes), exclude, common,\n"
  "diff, complement, overlaps and count over lists as sets, split and hosts.\n"
  "For logs: match selects lines by the networks of their addresses, as grep\n"
  "does by patterns, and tags them from a list; anonymize cuts every address\n"
  "to its first bits. enrich, db-networks and show --db read where an\n"
  "address is (country, AS) from MaxMind DB files.\n"
  ".\n"
  "The same library runs as an offline web page, /usr/share/ipconv/ipconv.html.")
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
  # The completion file is read only where bash-completion is installed.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bash-completion)
  # Depends on the C and C++ runtime versions the binary was linked against.
  find_program(IPCONV_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(IPCONV_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()
else()
  set(CPACK_GENERATOR TGZ)
endif()

include(CPack)
