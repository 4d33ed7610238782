# Installation and packages. `cmake --install` puts the program (and, outside
# Windows, its manual page) where GNUInstallDirs says; CPack turns the same
# install tree into a .deb on Linux and a .zip on Windows.
include(GNUInstallDirs)

set(IPCONV_CONTACT "ipconv developers <ipconv@example.org>")

# file(READ) as a list of lines. CMake lists split at ';' and do not split
# inside brackets, so both are swapped for control characters that no text
# of ours holds; ipconv_restore_line() puts them back.
string(ASCII 1 ipconv_semicolon)
string(ASCII 2 ipconv_open_bracket)
string(ASCII 3 ipconv_close_bracket)
function(ipconv_read_lines file variable)
  file(READ "${file}" text)
  string(REPLACE ";" "${ipconv_semicolon}" text "${text}")
  string(REPLACE "[" "${ipconv_open_bracket}" text "${text}")
  string(REPLACE "]" "${ipconv_close_bracket}" text "${text}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(${variable} "${lines}" PARENT_SCOPE)
endfunction()
function(ipconv_restore_line line variable)
  string(REPLACE "${ipconv_semicolon}" ";" line "${line}")
  string(REPLACE "${ipconv_open_bracket}" "[" line "${line}")
  string(REPLACE "${ipconv_close_bracket}" "]" line "${line}")
  set(${variable} "${line}" PARENT_SCOPE)
endfunction()

# /usr/share/doc/ipconv/copyright in Debian's machine-readable form, from
# LICENSE: its "Copyright (c) ..." lines, then the licence text after them.
function(ipconv_write_debian_copyright license output)
  ipconv_read_lines("${license}" lines)
  set(holders "")
  set(body "")
  set(seen_copyright OFF)
  foreach(line IN LISTS lines)
    ipconv_restore_line("${line}" line)
    if(line MATCHES "^Copyright (\\([cC]\\) )?(.+)$")
      list(APPEND holders "${CMAKE_MATCH_2}")
      set(seen_copyright ON)
      set(body "")
    elseif(seen_copyright)
      if(line STREQUAL "")
        if(NOT body STREQUAL "")
          string(APPEND body " .\n")
        endif()
      else()
        string(APPEND body " ${line}\n")
      endif()
    endif()
  endforeach()
  if(NOT holders OR body STREQUAL "")
    message(FATAL_ERROR "${license}: no Copyright line followed by the licence text")
  endif()
  string(REGEX REPLACE "( \\.\n)+$" "" body "${body}")
  list(JOIN holders "\n           " copyright)
  # The MIT licence in LICENSE is the one DEP-5 calls Expat.
  file(WRITE "${output}"
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: ${PROJECT_NAME}\n"
    "Upstream-Contact: ${IPCONV_CONTACT}\n"
    "\n"
    "Files: *\n"
    "Copyright: ${copyright}\n"
    "License: Expat\n"
    "${body}")
endfunction()

# Debian reads a package's changelog in its own format, so this one is
# written from CHANGELOG.md, an entry a version, newest first:
#   ## [1.0.0] - 2026-12-15   ->  ipconv (1.0.0) unstable; urgency=medium
#   ### Added                 ->    * Added:
#   - A text                  ->      - A text
#     that goes on            ->        that goes on
# An [Unreleased] section with anything in it is an UNRELEASED entry of the
# project's version, or of <version>+unreleased while CHANGELOG.md has that
# version released already. It has no date, and takes the newest release's,
# so that the same sources always give the same package. Releases of one day
# are an hour apart, the newest latest, since Debian wants every entry
# newer than the one below it.
function(ipconv_write_debian_changelog markdown output)
  ipconv_read_lines("${markdown}" lines)
  set(o "${ipconv_open_bracket}")
  set(c "${ipconv_close_bracket}")
  set(sections "")  # indices into the name_, date_ and body_ variables
  set(index -1)
  set(released_project_version OFF)
  set(newest_date "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^## ${o}([^${c}]+)${c}( - ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]))?[ ]*$")
      math(EXPR index "${index} + 1")
      list(APPEND sections ${index})
      set(name_${index} "${CMAKE_MATCH_1}")
      set(date_${index} "${CMAKE_MATCH_3}")
      set(body_${index} "")
      if(NOT CMAKE_MATCH_1 STREQUAL "Unreleased")
        if(CMAKE_MATCH_3 STREQUAL "")
          message(FATAL_ERROR "${markdown}: version ${CMAKE_MATCH_1} has no date")
        endif()
        if(newest_date STREQUAL "" OR CMAKE_MATCH_3 STRGREATER newest_date)
          set(newest_date "${CMAKE_MATCH_3}")
        endif()
        if(CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
          set(released_project_version ON)
        endif()
      endif()
    elseif(index EQUAL -1 OR line MATCHES "^[ \t]*$" OR line MATCHES "^${o}[^${c}]+${c}: ")
      # Before the first version, blank, or a link target.
    elseif(line MATCHES "^### (.+)$")
      ipconv_restore_line("  * ${CMAKE_MATCH_1}:" line)
      string(APPEND body_${index} "${line}\n")
    else()
      ipconv_restore_line("    ${line}" line)
      string(APPEND body_${index} "${line}\n")
    endif()
  endforeach()

  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  set(text "")
  foreach(index IN LISTS sections)
    if(name_${index} STREQUAL "Unreleased")
      if(body_${index} STREQUAL "")
        continue()
      endif()
      set(version "${PROJECT_VERSION}")
      if(released_project_version)
        set(version "${PROJECT_VERSION}+unreleased")
      endif()
      set(distribution UNRELEASED)
      set(date "${newest_date}")
    else()
      set(version "${name_${index}}")
      set(distribution unstable)
      set(date "${date_${index}}")
    endif()
    # How many older releases share this day: the hour of this entry.
    set(hour 0)
    foreach(older IN LISTS sections)
      if(older GREATER index AND NOT name_${older} STREQUAL "Unreleased"
         AND date_${older} STREQUAL date)
        math(EXPR hour "${hour} + 1")
      endif()
    endforeach()
    if(hour LESS 10)
      set(hour "0${hour}")
    endif()
    if(date STREQUAL "")
      # Nothing released yet: the time of the build, or SOURCE_DATE_EPOCH.
      string(TIMESTAMP stamp "%a, %d %b %Y %H:%M:%S +0000" UTC)
    else()
      string(REGEX MATCH "^([0-9]+)-0?([0-9]+)-0?([0-9]+)$" _ "${date}")
      set(year ${CMAKE_MATCH_1})
      set(month ${CMAKE_MATCH_2})
      set(day ${CMAKE_MATCH_3})
      # The day of the week, by Sakamoto's method.
      math(EXPR month_index "${month} - 1")
      list(GET month_offsets ${month_index} offset)
      set(y ${year})
      if(month LESS 3)
        math(EXPR y "${y} - 1")
      endif()
      math(EXPR weekday_index "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
      list(GET weekdays ${weekday_index} weekday)
      list(GET months ${month_index} month_name)
      if(day LESS 10)
        set(day "0${day}")
      endif()
      set(stamp "${weekday}, ${day} ${month_name} ${year} ${hour}:00:00 +0000")
    endif()
    ipconv_restore_line("${version}" version)
    string(APPEND text
      "${PROJECT_NAME} (${version}) ${distribution}; urgency=medium\n\n"
      "${body_${index}}\n"
      " -- ${IPCONV_CONTACT}  ${stamp}\n\n")
  endforeach()
  if(text STREQUAL "")
    message(FATAL_ERROR "${markdown}: no version to put in the Debian changelog")
  endif()
  string(REGEX REPLACE "\n\n$" "\n" text "${text}")
  file(WRITE "${output}" "${text}")
endfunction()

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
    "${PROJECT_SOURCE_DIR}/LICENSE" "${PROJECT_SOURCE_DIR}/CHANGELOG.md")
  set(doc_dir "${PROJECT_BINARY_DIR}/doc")
  ipconv_write_debian_copyright("${PROJECT_SOURCE_DIR}/LICENSE" "${doc_dir}/copyright")
  ipconv_write_debian_changelog("${PROJECT_SOURCE_DIR}/CHANGELOG.md" "${doc_dir}/changelog")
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
