# The shipped program linked as a static position-independent executable: no dynamic
# loader and no shared C++ runtime to map and relocate at every start, while the program
# keeps its random load address, read-only relocations and immediate binding. Included by
# the top CMakeLists.txt; quentale_static_pie(TARGET) links one executable so.
#
# Off in the sanitizer build (the sanitizers' runtimes are shared libraries), in the
# WebAssembly editions (no ELF file, no loader), and where the project is built as part of
# another (the fuzz build); off by choice with
# -DQUENTALE_STATIC_PIE=OFF; and off, with a message, where the toolchain cannot link a
# static PIE (a C library built without it, as Debian's for s390x), where the program
# is linked as a dynamic PIE as before.
option(QUENTALE_STATIC_PIE "Link the program as a static PIE where the toolchain can" ON)

set(QUENTALE_STATIC_PIE_IN_USE OFF)
if(QUENTALE_STATIC_PIE AND NOT QUENTALE_SANITIZE AND NOT EMSCRIPTEN
   AND CMAKE_SOURCE_DIR STREQUAL PROJECT_SOURCE_DIR)
  include(CheckCXXSourceCompiles)
  # A program that uses the C++ runtime, so that its static archive is checked too;
  # -Werror, so that a compiler that ignores the option with a warning fails the check.
  set(CMAKE_REQUIRED_FLAGS "-fPIE -Werror")
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
  check_cxx_source_compiles("#include <iostream>\nint main() { std::cout << 1; }"
                            quentale_links_static_pie)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(quentale_links_static_pie)
    set(QUENTALE_STATIC_PIE_IN_USE ON)
  else()
    message(STATUS "This toolchain cannot link a static PIE: quentale is linked dynamically")
  endif()
endif()

# The target's position independence is then set here, not by CMake: CMake would link
# with -pie as well, and the driver takes the later of -pie and -static-pie. The sections
# of the C and C++ runtimes that nothing uses are left out (--gc-sections): a smaller file
# has fewer pages for the kernel to map at start.
function(quentale_static_pie target)
  if(QUENTALE_STATIC_PIE_IN_USE)
    set_property(TARGET ${target} PROPERTY POSITION_INDEPENDENT_CODE)
    target_compile_options(${target} PRIVATE -fPIE)
    target_link_options(${target} PRIVATE -static-pie -Wl,--gc-sections)
  endif()
endfunction()
