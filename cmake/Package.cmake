# What a shop installs: the module, the admin tool, and the schema and demo data that the admin
# tool looks for in ../share/tovra/db beside itself. `cpack -G DEB` (scripts/package) makes a
# Debian package of them; the demo host and the demo's stand-ins stay out of it.
include(GNUInstallDirs)

# The module is no library for the linker to find: a host ERP loads it from its own folder, so
# it lies in a folder of its own, to be copied or linked there.
install(TARGETS Tovra LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/tovra COMPONENT module)
install(TARGETS tovra-admin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT module)
install(FILES db/schema.sql db/seed_demo.sql db/demo_receiving.sql db/seed_large.sql db/README.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tovra/db COMPONENT module)
install(FILES README.md docs/deployment.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tovra COMPONENT module)

set(CPACK_PACKAGE_NAME tovra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Purchase-receipt module (進貨作業) for retail ERPs, with its admin tool")
set(CPACK_PACKAGE_DESCRIPTION
    "Tovra.so, the purchase-receipt window a host ERP loads from its folder; tovra-admin, which creates the \
database on the embedded engine or a Firebird 3 server, the clerks' account and its rights, the host \
folder's connection file, and checks a database as a clerk would; the schema and the demo data.")
set(CPACK_PACKAGE_CONTACT "Tovra maintainers <tovra@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries are found by dpkg-shlibdeps; the embedded engine is loaded by the Firebird client
# at run time, so it is named here, as is the intl library that the BIG_5 columns need.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "firebird3.0-server-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "firebird3.0-server, firebird3.0-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)
