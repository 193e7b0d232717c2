# Every header compiles on its own: with CHECK_HEADERS, the object library
# header_check holds one generated translation unit per header of the tree,
# which includes that header alone, twice (the second time proves its include
# guard). A header that leans on what its includer included before it fails
# to build. The translation units are in the compile commands as well, so
# that .ci/iwyu_check.sh checks the headers' own includes through them.
set(header_check_folders apps batch bench common console datafile fuzz installer lister
    platform samples tests)
set(header_check_headers "")
foreach(folder ${header_check_folders})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
       ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  list(APPEND header_check_headers ${found})
endforeach()
list(SORT header_check_headers)

set(header_check_sources "")
foreach(header ${header_check_headers})
  # The stem stays the header's own name, so that include-what-you-use takes
  # the header for the translation unit's associated header.
  get_filename_component(header_dir ${header} DIRECTORY)
  get_filename_component(header_stem ${header} NAME_WE)
  set(unit ${PROJECT_BINARY_DIR}/header_check/${header_dir}/${header_stem}.cpp)
  set(text "#include \"${header}\"\n#include \"${header}\"  // IWYU pragma: keep\n")
  if(EXISTS ${unit})
    file(READ ${unit} old_text)
  else()
    set(old_text "")
  endif()
  if(NOT old_text STREQUAL text)
    file(WRITE ${unit} "${text}")
  endif()
  list(APPEND header_check_sources ${unit})
endforeach()

add_library(header_check OBJECT ${header_check_sources})
target_link_libraries(header_check PRIVATE project_options test_warnings project_program_code
                      test_support_gtest)
