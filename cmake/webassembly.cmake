# The program compiled to WebAssembly by emscripten's em++ (configured by emcmake cmake), in
# one of two editions, QUENTALE_EDITION: node, run by node with the process's streams and
# environment, or page, one HTML file that holds the program, its terminal emulator and its
# script. Included by the top CMakeLists.txt when the compiler is em++.
set(QUENTALE_EDITION node CACHE STRING "The WebAssembly edition: node or page")
set_property(CACHE QUENTALE_EDITION PROPERTY STRINGS node page)
if(NOT QUENTALE_EDITION MATCHES "^(node|page)$")
  message(FATAL_ERROR "QUENTALE_EDITION is node or page, not \"${QUENTALE_EDITION}\"")
endif()

# Both editions are built to start quickly, and carry no debug information, which each
# would have to hold inside its one file. For the page this is also the smaller build: the
# optimiser's inlining leaves less for asyncify to instrument than a build for size does.
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Release)
endif()

# The program's errors travel as C++ exceptions; without this a throw aborts.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

find_program(QUENTALE_NODE NAMES node nodejs REQUIRED)

# quentale_webassembly_edition(TARGET [WITHOUT_ENVIRONMENT]): the program TARGET linked as
# its edition runs; WITHOUT_ENVIRONMENT for a program that reads no environment variable
# (the schedule), which then has no environment to put in place.
function(quentale_webassembly_edition target)
  if(QUENTALE_EDITION STREQUAL "node")
    quentale_node_edition(${target} ${ARGN})
  else()
    quentale_page_edition(${target})
  endif()
endfunction()

# TARGET.js for node: the streams are node's own descriptors (NODERAWFS), with two system
# calls of tools/wasm/node_streams.js, and the environment is the process's, put in place
# by tools/wasm/node_environment.js before the program starts (the emscripten runtime holds
# an environment only for a program that reads one). The WebAssembly is inside the script,
# since node 20 cannot fetch it from a path.
function(quentale_node_edition target)
  cmake_parse_arguments(PARSE_ARGV 1 edition "WITHOUT_ENVIRONMENT" "" "")
  set(streams ${PROJECT_SOURCE_DIR}/tools/wasm/node_streams.js)
  target_link_options(${target} PRIVATE -sNODERAWFS=1 -sSINGLE_FILE=1
                      "SHELL:--js-library ${streams}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${streams})
  if(NOT edition_WITHOUT_ENVIRONMENT)
    set(environment ${PROJECT_SOURCE_DIR}/tools/wasm/node_environment.js)
    target_link_options(${target} PRIVATE "SHELL:--pre-js ${environment}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${environment})
  endif()
endfunction()

# The page, quentale.html (target quentale_page): the program's script and its WebAssembly
# (in base64), the schedule's module (quentale_schedule_module) likewise, the terminal emulator (xterm.js, installed with npm ci from
# platform/web/package-lock.json) and the page's own script and style, all inlined into the
# page's template by tools/web/inline_page.js, so that the file opens from disk alone.
function(quentale_page_edition target)
  # Asyncify lets a wait for keys or for a timer give the browser its turn; the module is
  # a factory (a fresh program for each run), started by the page, which compiles the
  # WebAssembly itself, once, as soon as the page opens (see page_start.js).
  target_link_options(${target} PRIVATE -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
                      -sMODULARIZE=1 -sEXPORT_NAME=createQuentale -sINVOKE_RUN=0
                      -sEXPORTED_RUNTIME_METHODS=ccall -sENVIRONMENT=web -sFILESYSTEM=0)
  find_program(QUENTALE_NPM npm REQUIRED)
  set(web ${PROJECT_SOURCE_DIR}/platform/web)
  set(npm ${PROJECT_BINARY_DIR}/npm)
  # Installed again only when the lock file changes; the stamp holds the time of the
  # install, since npm keeps the packages' own times on their files.
  add_custom_command(
    OUTPUT ${npm}/installed
    COMMAND ${CMAKE_COMMAND} -E make_directory ${npm}
    COMMAND ${CMAKE_COMMAND} -E copy ${web}/package.json ${web}/package-lock.json ${npm}
    COMMAND ${CMAKE_COMMAND} -E chdir ${npm} ${QUENTALE_NPM} ci --no-audit --no-fund
            --loglevel=error
    COMMAND ${CMAKE_COMMAND} -E touch ${npm}/installed
    DEPENDS ${web}/package.json ${web}/package-lock.json
    COMMENT "The page's terminal emulator, as platform/web/package-lock.json pins it"
    VERBATIM)
  set(xterm ${npm}/node_modules/@xterm/xterm)
  set(inline ${PROJECT_SOURCE_DIR}/tools/web/inline_page.js)
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/quentale.html
    COMMAND ${QUENTALE_NODE} ${inline} ${web}/page.html ${PROJECT_BINARY_DIR}/quentale.html
            xterm.css=${xterm}/css/xterm.css xterm.mjs=${xterm}/lib/xterm.mjs
            quentale.js=$<TARGET_FILE:${target}>
            quentale.wasm=$<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.wasm
            page_start.js=${web}/page_start.js page_fit.js=${web}/page_fit.js
            page_lines.js=${web}/page_lines.js page.js=${web}/page.js
            schedule.js=$<TARGET_FILE:quentale_schedule_module>
            schedule.wasm=$<TARGET_FILE_DIR:quentale_schedule_module>/$<TARGET_FILE_BASE_NAME:quentale_schedule_module>.wasm
            page_schedule.js=${web}/page_schedule.js
    DEPENDS ${target} quentale_schedule_module ${npm}/installed ${inline} ${web}/page.html
            ${web}/page_start.js ${web}/page_fit.js ${web}/page_lines.js ${web}/page.js
            ${web}/page_schedule.js
    COMMENT "The page, quentale.html"
    VERBATIM)
  add_custom_target(quentale_page ALL DEPENDS ${PROJECT_BINARY_DIR}/quentale.html)
endfunction()

# The schedule's module for the page (TARGET, made of platform/web/schedule_page.cpp): a
# module of its own rather than a second entry point of the program's. The program's module
# is built with asyncify, which instruments every function that may reach a wait, and every
# call through a pointer, as the schedule's formats are called; and the page compiles that
# module before its first question. Apart, the schedule runs uninstrumented, and the page
# compiles it only once the first question is asked, in a worker of its own where it runs
# (page_schedule.js). It has no main: the page calls its entry points, and one instance
# serves every schedule.
function(quentale_schedule_module target)
  set(entries _quentale_schedule_payments _quentale_schedule_run _quentale_schedule_output
              _quentale_schedule_output_size _quentale_schedule_errors
              _quentale_schedule_errors_size _malloc _free)
  list(JOIN entries "," entries)
  target_link_options(${target} PRIVATE --no-entry -sMODULARIZE=1 -sEXPORT_NAME=createSchedule
                      -sEXPORTED_FUNCTIONS=${entries} -sALLOW_MEMORY_GROWTH=1
                      -sENVIRONMENT=web,worker -sFILESYSTEM=0)
endfunction()
