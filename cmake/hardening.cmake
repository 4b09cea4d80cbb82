# The hardening Debian builds its packages with: fortified libc calls (they need the
# optimiser, so not in a Debug build), a stack protector, a position-independent
# executable, relocations read-only after start-up with every symbol bound at once, and
# the stack-clash and control-flow protection where the compiler and processor have them.
# Included by the top CMakeLists.txt; the sanitizer and fuzz builds go without it, since
# the sanitizers check the same faults themselves, and so do the WebAssembly editions,
# whose linker has none of it (a stack protector leaves __stack_chk_guard undefined).
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong
                    $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
add_link_options(-Wl,-z,relro -Wl,-z,now)
include(CheckCXXCompilerFlag)
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "quentale_has${flag}" result)
  check_cxx_compiler_flag(${flag} ${result})
  if(${result})
    add_compile_options(${flag})
  endif()
endforeach()
