# What "cmake --install" puts under the prefix, and the Debian package that
# cpack makes of the same files: the programs, a man page for each, the
# user documentation and the copyright file. Tests, benchmarks, the sample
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
    string(APPEND rows ".TP\n.B ${status}\n${text}\n")
  endforeach()
  string(REGEX REPLACE "\n$" "" rows "${rows}")
  set(${out_var} "${rows}" PARENT_SCOPE)
endfunction()

set(exit_table ${PROJECT_SOURCE_DIR}/docs/install_exit_statuses.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${exit_table})
quorvel_exit_status_rows(${exit_table} EXIT_STATUS_ROWS)
foreach(page dravelin quorvel-install quorvel-command)
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page}.1.in ${PROJECT_BINARY_DIR}/man/${page}.1 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/man/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

install(TARGETS dravelin quorvel_install quorvel_command RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The user documentation (docs/architecture.md is for the developers).
set(user_docs
  ${PROJECT_SOURCE_DIR}/docs/command.md
  ${PROJECT_SOURCE_DIR}/docs/install_exit_statuses.md
  ${PROJECT_SOURCE_DIR}/docs/installer.md
  ${PROJECT_SOURCE_DIR}/docs/viewer_and_terminal.md)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${user_docs} DESTINATION ${QUORVEL_DOC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${QUORVEL_DOC_DIR} RENAME copyright)

set(CPACK_PACKAGE_NAME ${QUORVEL_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Quorvel tools authors")
set(CPACK_PACKAGE_CONTACT "Quorvel tools maintainers <maintainers@quorvel-tools.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Installer and catalog lister of the Quorvel design product, ported to Linux")
set(CPACK_PACKAGE_DESCRIPTION
    "quorvel-install installs the Quorvel cabinet and kitchen design product from
its distribution disks; dravelin lists the names stored in its catalog files and
shows the report in a scrolling viewer; quorvel-command runs the disks' DOS
batch programs. DOS drives are host directories or disk images.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quorvel tools maintainers <maintainers@quorvel-tools.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
