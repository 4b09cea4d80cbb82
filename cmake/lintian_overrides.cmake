# Run by CPack while it stages the Debian package (CPACK_INSTALL_SCRIPTS): puts the
# package's lintian overrides where lintian reads them. A plain `make install` has no use
# for them and does not run this. file(INSTALL) puts DESTDIR, CPack's staging folder,
# before the destination.
file(INSTALL ${CMAKE_CURRENT_LIST_DIR}/quentale.lintian-overrides
     DESTINATION ${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides
     RENAME quentale
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
