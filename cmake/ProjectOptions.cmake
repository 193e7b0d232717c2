# Two INTERFACE targets every target of the project links (and a third that
# the programs' code links, project_program_code, below):
#   project_options  - the include root and the instrumentation of the build
#                      (sanitizers, fuzzing coverage);
#   project_warnings - the warning set; errors with WARNINGS_AS_ERRORS (the
#                      dev preset and CI), so that a newer compiler's new
#                      warning does not break a user's or a packager's build.
add_library(project_options INTERFACE)
target_include_directories(project_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_features(project_options INTERFACE cxx_std_20)

if(ENABLE_SANITIZERS)
  target_compile_options(project_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(project_options INTERFACE -fsanitize=address,undefined)
endif()
if(ENABLE_FUZZ)
  # Coverage instrumentation for the libraries; the fuzz targets add the driver.
  target_compile_options(project_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
  target_link_options(project_options INTERFACE -fsanitize=address,undefined)
endif()

add_library(project_warnings INTERFACE)
target_compile_options(project_warnings INTERFACE
  -Wall -Wextra -Wshadow -Wconversion -Wold-style-cast -Woverloaded-virtual)
if(WARNINGS_AS_ERRORS)
  target_compile_options(project_warnings INTERFACE -Werror)
endif()
# clang's -Wconversion also takes in sign conversions, which g++'s does not;
# the two compilers check the same set.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(project_warnings INTERFACE -Wno-sign-conversion)
endif()

# The programs' code (lister, console, installer, datafile, common) keeps
# every stack frame under 8 KiB, so that both programs run on a small stack;
# larger buffers come from the platform's scratch room (scratch_take).
add_library(project_program_code INTERFACE)
target_compile_options(project_program_code INTERFACE -Wframe-larger-than=8192)

# A static library of the project: its sources, the include root, the warnings.
function(project_library name)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC project_options PRIVATE project_warnings)
endfunction()

# An executable of the project. With STATIC_CXX_RUNTIME the C++ runtime is
# linked in: the loader then maps the C library alone, which is a good part
# of a short run's time (a scan of a small disk, the viewer of a small text).
function(project_executable name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE project_options project_warnings)
  if(STATIC_CXX_RUNTIME AND NOT ENABLE_SANITIZERS AND NOT ENABLE_FUZZ)
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
