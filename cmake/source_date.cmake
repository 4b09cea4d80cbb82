# Read by CPack before it packs (CPACK_PROJECT_CONFIG_FILE): the package's times are the
# last commit's, so that one commit packs to the same bytes at any path and at any time.
# CPack's DEB generator stamps the archive's members and every file in them with
# SOURCE_DATE_EPOCH. A value set already (a distribution's build sets its own) is kept; a
# source that is not a git checkout packs with the time of packing.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND CPACK_QUENTALE_GIT
   AND EXISTS "${CPACK_QUENTALE_SOURCE_DIR}/.git")
  execute_process(COMMAND "${CPACK_QUENTALE_GIT}" -C "${CPACK_QUENTALE_SOURCE_DIR}" log -1
                          --format=%ct
                  OUTPUT_VARIABLE quentale_commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE quentale_git_status ERROR_QUIET)
  if(quentale_git_status EQUAL 0 AND quentale_commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${quentale_commit_time}")
  endif()
endif()
