# The hardening flags Debian builds its packages with, in every optimized
# build (the package's build is RelWithDebInfo, at -O2): fortified C library
# calls, the strong stack protector, and a read-only relocation table bound
# at start. Position-independent executables are the compiler's default.
option(ENABLE_HARDENING "Build optimized code with Debian's hardening flags" ON)
if(ENABLE_HARDENING AND NOT ENABLE_SANITIZERS AND NOT ENABLE_FUZZ)
  set(optimized "$<NOT:$<CONFIG:Debug>>")
  target_compile_options(project_options INTERFACE
    "$<${optimized}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2;-fstack-protector-strong>")
  target_link_options(project_options INTERFACE "$<${optimized}:LINKER:-z,relro,-z,now>")
endif()
