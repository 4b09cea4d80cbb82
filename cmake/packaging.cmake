# Installing quentale (the program, its manual page, the README) and packing the installed
# tree into a Debian package with CPack; also registers the test that unpacks that package
# and runs the program from it. Included by the top CMakeLists.txt after include(CTest).
include(GNUInstallDirs)

install(TARGETS quentale RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/quentale.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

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
and also with its standard streams redirected.")
set(CPACK_PACKAGE_CONTACT "quentale developers <quentale@example.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # quentale_VERSION_ARCH.deb
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The shared libraries the program links, as dpkg-shlibdeps works them out (CPack finds
# the executables with `file`); a fixed list where either tool is missing, as on a machine
# without Debian's dpkg-dev.
find_program(QUENTALE_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(QUENTALE_FILE_COMMAND file)
if(QUENTALE_DPKG_SHLIBDEPS AND QUENTALE_FILE_COMMAND)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 5)")
endif()
include(CPack)

# The package test builds its own package into a scratch folder; the sanitizer build has
# nothing to add to it, and a cross build's package is not installable here.
if(BUILD_TESTING AND NOT QUENTALE_SANITIZE AND NOT CMAKE_CROSSCOMPILING)
  add_test(NAME packaging
           COMMAND sh ${PROJECT_SOURCE_DIR}/tests/packaging/package_test.sh ${CMAKE_CPACK_COMMAND}
                   ${PROJECT_BINARY_DIR})
  set_tests_properties(packaging PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
