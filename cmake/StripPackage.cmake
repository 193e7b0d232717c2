# cpack runs this after its install into the staging folder: the programs
# are stripped as dh_strip strips them, so that no section the package does
# not need (.comment, .note) and no symbol but those relocation needs is left.
foreach(program IN LISTS CPACK_QUORVEL_PROGRAMS)
  set(file "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${program}")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "no program to strip: ${file}")
  endif()
  execute_process(COMMAND "${CPACK_QUORVEL_STRIP}" --remove-section=.comment
                          --remove-section=.note --strip-unneeded "${file}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "strip of ${file} failed: ${status}")
  endif()
endforeach()
