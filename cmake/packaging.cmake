# Installing quentale (the calculator and the schedule, their manual pages, the README with
# its picture, the copyright file and the changelog) and packing the installed tree into a Debian package
# with CPack; also registers the test that unpacks that package and checks it. Included by
# the top CMakeLists.txt after include(CTest).
include(GNUInstallDirs)

# The documents as a Debian package holds them: the manual page and the changelog
# compressed with gzip -9n, and the copyright file made from LICENSE.
set(quentale_documents ${PROJECT_BINARY_DIR}/documents)
foreach(document quentale.1 quentale-schedule.1 changelog)
  add_custom_command(
    OUTPUT ${quentale_documents}/${document}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${quentale_documents}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/docs/${document}
            -DOUTPUT=${quentale_documents}/${document}.gz -P ${PROJECT_SOURCE_DIR}/cmake/gzip.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/${document} ${PROJECT_SOURCE_DIR}/cmake/gzip.cmake
    VERBATIM)
endforeach()
add_custom_target(quentale_documents ALL
                  DEPENDS ${quentale_documents}/quentale.1.gz
                          ${quentale_documents}/quentale-schedule.1.gz
                          ${quentale_documents}/changelog.gz)

# The changelog's newest entry names the version being packed.
file(STRINGS ${PROJECT_SOURCE_DIR}/docs/changelog quentale_changelog_top LIMIT_COUNT 1)
if(NOT quentale_changelog_top MATCHES "^quentale \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "docs/changelog does not begin with version ${PROJECT_VERSION}")
endif()

# The copyright file in Debian's machine-readable form: the holder and the licence text
# of LICENSE (the MIT licence, which Debian names Expat), each text line indented by one
# blank and each empty line written as " .".
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE quentale_license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" quentale_copyright_line "${quentale_license}")
set(QUENTALE_COPYRIGHT "${CMAKE_MATCH_1}")
string(FIND "${quentale_license}" "Permission is hereby granted" quentale_license_start)
if(NOT QUENTALE_COPYRIGHT OR quentale_license_start LESS 0)
  message(FATAL_ERROR "LICENSE has no copyright line or no licence text")
endif()
string(SUBSTRING "${quentale_license}" ${quentale_license_start} -1 QUENTALE_LICENSE_TEXT)
string(STRIP "${QUENTALE_LICENSE_TEXT}" QUENTALE_LICENSE_TEXT)
string(REPLACE "\n\n" "\n.\n" QUENTALE_LICENSE_TEXT "${QUENTALE_LICENSE_TEXT}")
string(REPLACE "\n" "\n " QUENTALE_LICENSE_TEXT "${QUENTALE_LICENSE_TEXT}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/copyright.in ${quentale_documents}/copyright @ONLY)

install(TARGETS quentale quentale-schedule RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The compilers' names in .comment are of no use in an installed program; Debian's own
# packages drop the section when they strip.
if(CMAKE_OBJCOPY)
  foreach(program quentale quentale-schedule)
    install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")")
  endforeach()
endif()
install(FILES ${quentale_documents}/quentale.1.gz ${quentale_documents}/quentale-schedule.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The README shows docs/screen.svg, so the picture goes beside it under the same name.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${quentale_documents}/copyright
              ${quentale_documents}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/screen.svg DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quentale)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "loan-repayment calculator for the terminal")
set(CPACK_PACKAGE_DESCRIPTION
    "quentale asks for the capital to borrow, the annual interest rate and the
number of monthly payments, and shows the fixed monthly payment of a fully
amortised loan with monthly compounding. For a payment number J it then shows
the share of that payment that repays capital, the share of the capital
repaid by then and the interest paid so far. Values are single precision,
evaluated in 80-bit extended precision and shown with 7 significant digits.
It runs full-screen in a terminal, with a small line editor for the answers,
and also with its standard streams redirected.
.
quentale-schedule writes the whole repayment schedule of a loan, every
payment with exactly the digits the calculator shows for it, as a table,
as CSV for a spreadsheet or as JSON.")
set(CPACK_PACKAGE_CONTACT "quentale developers <quentale@example.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # quentale_VERSION_ARCH.deb
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The same commit packs to the same bytes: the times are the last commit's (set while CPack
# runs, so that a commit made since configuring counts), the owners root and the order
# fixed (CPack's own). The modes of the folders and of the archive's members follow the
# umask CPack runs under, which make package sets. The program holds no path of the build:
# the package is built Release, without debug information and with no __FILE__, and is
# stripped.
find_program(QUENTALE_GIT git)
set(CPACK_QUENTALE_GIT "${QUENTALE_GIT}")
set(CPACK_QUENTALE_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/source_date.cmake)
# The shared libraries the program links, as dpkg-shlibdeps works them out (CPack finds
# the executables with `file`); a fixed list where either tool is missing, as on a machine
# without Debian's dpkg-dev. The list is what dpkg-shlibdeps gives for the program built
# with Debian 12's g++, and nothing for the program linked as a static PIE, which needs no
# shared library (the package then has no Depends); the package test checks the two agree.
if(QUENTALE_STATIC_PIE_IN_USE)
  set(QUENTALE_FALLBACK_DEPENDS "")
  # The override for the tag lintian draws on a static PIE, with the reason beside it.
  set(CPACK_INSTALL_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/lintian_overrides.cmake)
else()
  set(QUENTALE_FALLBACK_DEPENDS "libc6 (>= 2.34), libgcc-s1 (>= 3.3.1), libstdc++6 (>= 11)")
endif()
find_program(QUENTALE_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(QUENTALE_FILE_COMMAND file)
if(QUENTALE_DPKG_SHLIBDEPS AND QUENTALE_FILE_COMMAND)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${QUENTALE_FALLBACK_DEPENDS}")
endif()
include(CPack)

# The package test builds its own package into a scratch folder; the sanitizer build has
# nothing to add to it, and a cross build's package is not installable here.
if(BUILD_TESTING AND NOT QUENTALE_SANITIZE AND NOT CMAKE_CROSSCOMPILING)
  add_test(NAME packaging
           COMMAND sh ${PROJECT_SOURCE_DIR}/tests/packaging/package_test.sh ${CMAKE_CPACK_COMMAND}
                   ${PROJECT_BINARY_DIR} "${QUENTALE_FALLBACK_DEPENDS}")
  set_tests_properties(packaging PROPERTIES LABELS package SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()

# The program is linked as a hardened PIE, static where the build links it so (a check of
# the ELF file alone, so cross builds run it too). Its calls are fortified in an optimised
# g++ build; glibc fortifies the variadic calls of C++ through a GCC extension only, so a
# clang++ build has none.
if(BUILD_TESTING AND NOT QUENTALE_SANITIZE)
  if(QUENTALE_STATIC_PIE_IN_USE)
    set(quentale_linking static)
  else()
    set(quentale_linking dynamic)
  endif()
  set(quentale_fortify unfortified)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(quentale_fortify $<IF:$<CONFIG:Debug>,unfortified,fortified>)
  endif()
  add_test(NAME program_linking
           COMMAND sh ${PROJECT_SOURCE_DIR}/tests/packaging/linking_test.sh $<TARGET_FILE:quentale>
                   ${quentale_linking} ${quentale_fortify} ${CMAKE_READELF} ${CMAKE_OBJDUMP})
  set_tests_properties(program_linking PROPERTIES LABELS package SKIP_RETURN_CODE 77 TIMEOUT 60)
  add_test(NAME schedule_linking
           COMMAND sh ${PROJECT_SOURCE_DIR}/tests/packaging/linking_test.sh
                   $<TARGET_FILE:quentale-schedule> ${quentale_linking} ${quentale_fortify}
                   ${CMAKE_READELF} ${CMAKE_OBJDUMP})
  set_tests_properties(schedule_linking PROPERTIES LABELS package SKIP_RETURN_CODE 77 TIMEOUT 60)
endif()

# The manual pages: lint clean in mandoc and groff, 80 columns wide, their examples true (a
# native check: the same pages serve every processor). The schedule's example is its CSV
# of the example loan.
if(BUILD_TESTING AND NOT QUENTALE_SANITIZE AND NOT CMAKE_CROSSCOMPILING)
  add_test(NAME manual_page
           COMMAND sh ${PROJECT_SOURCE_DIR}/tests/docs/manual_page_test.sh
                   ${PROJECT_SOURCE_DIR}/docs/quentale.1 $<TARGET_FILE:quentale>)
  add_test(NAME schedule_manual_page
           COMMAND sh ${PROJECT_SOURCE_DIR}/tests/docs/manual_page_test.sh
                   ${PROJECT_SOURCE_DIR}/docs/quentale-schedule.1
                   $<TARGET_FILE:quentale-schedule> --format=csv 220000 8.2 360)
  set_tests_properties(manual_page schedule_manual_page PROPERTIES LABELS package
                       SKIP_RETURN_CODE 77 TIMEOUT 60)
endif()
