# Used at install time (from the install rules of Packaging.cmake): writes a
# file under the install prefix compressed as Debian wants it (gzip -9n: no
# name, no time stamp, so the same input gives the same bytes). Every
# "@INSTALLED_DOC_DIR@" in the file becomes the documentation folder under the
# prefix in force (/usr for the package, the --prefix of "cmake --install").
function(quorvel_install_gzipped source destination doc_dir gzip)
  set(target "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${destination}")
  get_filename_component(folder "${target}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  # The text with the folder filled in goes beside the target (each install
  # has its own prefix), and is removed once compressed.
  set(scratch "${target}.plain")
  file(READ "${source}" text)
  string(REPLACE "@INSTALLED_DOC_DIR@" "${CMAKE_INSTALL_PREFIX}/${doc_dir}" text "${text}")
  file(WRITE "${scratch}" "${text}")
  message(STATUS "Installing: ${target}")
  execute_process(COMMAND "${gzip}" -9n -c "${scratch}" OUTPUT_FILE "${target}"
                  RESULT_VARIABLE status)
  file(REMOVE "${scratch}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip of ${source} into ${target} failed: ${status}")
  endif()
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${target}")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()
