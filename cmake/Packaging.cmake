# What "cmake --install" puts under the prefix, and the Debian package that
# cpack makes of the same files: the programs, a man page for each, the
# user documentation, the licence, the changelogs, the copyright file and
# the package's lintian overrides. Tests, benchmarks, the sample
# tools and the tests' support library are never installed.
include(GNUInstallDirs)
set(QUORVEL_PACKAGE_NAME quorvel-tools)
set(QUORVEL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${QUORVEL_PACKAGE_NAME})

# The man pages: the version and the doc folder filled in, and the
# installer's exit statuses taken from docs/install_exit_statuses.md, the one
# table of them.
function(quorvel_exit_status_rows table_file out_var)
  file(STRINGS ${table_file} lines ENCODING UTF-8 REGEX "^\\| [0-9]+ \\|")
  set(rows "")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^\\| ([0-9]+) \\| (.*) \\|$" matched "${line}")
    if(NOT matched)
      message(FATAL_ERROR "${table_file}: not a row of the table: ${line}")
    endif()
    set(status "${CMAKE_MATCH_1}")
    set(text "${CMAKE_MATCH_2}")
    string(REGEX REPLACE "`([^`]*)`" "\\\\fB\\1\\\\fR" text "${text}")
    # The pages hold ASCII alone: the ellipsis becomes three dots.
    string(REPLACE "…" "\\&..." text "${text}")
    string(APPEND rows ".TP\n.B ${status}\n${text}\n")
  endforeach()
  string(REGEX REPLACE "\n$" "" rows "${rows}")
  set(${out_var} "${rows}" PARENT_SCOPE)
endfunction()

set(exit_table ${PROJECT_SOURCE_DIR}/docs/install_exit_statuses.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${exit_table})
quorvel_exit_status_rows(${exit_table} EXIT_STATUS_ROWS)
# The folder of the documentation is filled in at install time, under the
# prefix in force.
set(INSTALLED_DOC_DIR "@INSTALLED_DOC_DIR@")
# The date of the pages is the date of the release, from the upstream changelog.
set(upstream_changelog ${PROJECT_SOURCE_DIR}/packaging/changelog)
set(debian_changelog ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${upstream_changelog}
                                                                ${PROJECT_SOURCE_DIR}/LICENSE)
file(STRINGS ${upstream_changelog} release_line REGEX "^ -- .*  " LIMIT_COUNT 1)
if(NOT release_line MATCHES "  [A-Z][a-z][a-z], ([0-9][0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "${upstream_changelog}: no release date on its first trailer line")
endif()
set(month_numbers Jan 01 Feb 02 Mar 03 Apr 04 May 05 Jun 06 Jul 07 Aug 08 Sep 09 Oct 10 Nov 11 Dec 12)
list(FIND month_numbers ${CMAKE_MATCH_2} month_at)
math(EXPR month_at "${month_at} + 1")
list(GET month_numbers ${month_at} month)
set(MAN_DATE "${CMAKE_MATCH_3}-${month}-${CMAKE_MATCH_1}")

find_program(GZIP_COMMAND gzip REQUIRED)
install(CODE "include(\"${PROJECT_SOURCE_DIR}/cmake/GzipInstall.cmake\")")
# Installs a file gzip-compressed as DESTINATION (relative to the prefix).
function(quorvel_install_gzipped source destination)
  install(CODE "quorvel_install_gzipped(\"${source}\" \"${destination}\" \"${QUORVEL_DOC_DIR}\" \
\"${GZIP_COMMAND}\")")
endfunction()

foreach(page dravelin quorvel-install quorvel-command)
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page}.1.in ${PROJECT_BINARY_DIR}/man/${page}.1 @ONLY)
  quorvel_install_gzipped(${PROJECT_BINARY_DIR}/man/${page}.1 ${CMAKE_INSTALL_MANDIR}/man1/${page}.1.gz)
endforeach()

install(TARGETS dravelin quorvel_install quorvel_command RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The user documentation (docs/architecture.md is for the developers), laid
# out as in the source tree so that the README's links hold, and the LICENSE
# it names.
set(user_docs
  ${PROJECT_SOURCE_DIR}/docs/command.md
  ${PROJECT_SOURCE_DIR}/docs/install_exit_statuses.md
  ${PROJECT_SOURCE_DIR}/docs/installer.md
  ${PROJECT_SOURCE_DIR}/docs/viewer_and_terminal.md)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${QUORVEL_DOC_DIR})
install(FILES ${user_docs} DESTINATION ${QUORVEL_DOC_DIR}/docs)
# The changelogs, both in the Debian form: the package's own and upstream's.
quorvel_install_gzipped(${debian_changelog} ${QUORVEL_DOC_DIR}/changelog.Debian.gz)
quorvel_install_gzipped(${upstream_changelog} ${QUORVEL_DOC_DIR}/changelog.gz)

# The machine-readable copyright file (DEP-5), its licence text taken from
# LICENSE.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license_text)
if(NOT license_text MATCHES "\nCopyright \\(c\\) ([^\n]*)\n")
  message(FATAL_ERROR "LICENSE: no copyright line")
endif()
set(DEP5_COPYRIGHT "${CMAKE_MATCH_1}")
string(FIND "${license_text}" "Permission is hereby granted" permission_at)
if(permission_at LESS 0)
  message(FATAL_ERROR "LICENSE: no permission text")
endif()
string(SUBSTRING "${license_text}" ${permission_at} -1 license_text)
string(STRIP "${license_text}" license_text)
string(REGEX REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REGEX REPLACE "\n" "\n " DEP5_LICENSE_TEXT " ${license_text}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in ${PROJECT_BINARY_DIR}/copyright
               @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${QUORVEL_DOC_DIR})

# The lintian tags that do not apply, each with its reason.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${QUORVEL_PACKAGE_NAME})

# The package's version is upstream's and the Debian revision of
# packaging/debian/changelog (its first entry).
file(STRINGS ${debian_changelog} debian_entry LIMIT_COUNT 1)
if(NOT debian_entry MATCHES "^${QUORVEL_PACKAGE_NAME} \\(${PROJECT_VERSION}-([0-9]+)\\) ")
  message(FATAL_ERROR "${debian_changelog}: the first entry is not ${PROJECT_VERSION}-N")
endif()
set(QUORVEL_DEBIAN_REVISION ${CMAKE_MATCH_1})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${debian_changelog})

set(CPACK_PACKAGE_NAME ${QUORVEL_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUORVEL_DEBIAN_REVISION})
set(CPACK_PACKAGE_VENDOR "the Quorvel tools authors")
set(CPACK_PACKAGE_CONTACT "${QUORVEL_BUG_ADDRESS}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Installer and catalog lister of the Quorvel design product, ported to Linux")
# The lines of the long description stay under 80 columns in the control file.
set(CPACK_PACKAGE_DESCRIPTION
    "quorvel-install installs the Quorvel cabinet and kitchen design product
from its distribution disks; dravelin lists the names stored in its catalog
files and shows the report in a scrolling viewer; quorvel-command runs the
disks' DOS batch programs. DOS drives are host directories or disk images.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORVEL_BUG_ADDRESS}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The programs are stripped as dh_strip strips them (no .comment or .note
# sections, no symbols but those relocation needs), after cpack's own install
# into its staging folder.
set(CPACK_STRIP_FILES OFF)
set(CPACK_QUORVEL_STRIP "${CMAKE_STRIP}")
set(CPACK_QUORVEL_PROGRAMS "${CMAKE_INSTALL_BINDIR}/dravelin;${CMAKE_INSTALL_BINDIR}/quorvel-install;${CMAKE_INSTALL_BINDIR}/quorvel-command")
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/StripPackage.cmake)
include(CPack)
