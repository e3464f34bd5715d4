# Run by CPack once it has installed vornex into its staging directory and before it makes the
# Debian package of it (CPACK_PRE_BUILD_SCRIPTS):
# - Debian keeps the binaries of games in /usr/games. From there, as from /usr/bin, "--menu"
#   finds the demo disc in ../share/vornex/demo. The menu entry names the executable by its
#   full path, since /usr/games is not on every PATH (root's, for one).
# - A Debian package carries a changelog in its documentation directory.
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr)
if(NOT EXISTS ${root}/bin/vornex)
    message(FATAL_ERROR "deb-staging.cmake: no usr/bin/vornex in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
file(MAKE_DIRECTORY ${root}/games)
file(RENAME ${root}/bin/vornex ${root}/games/vornex)
file(REMOVE_RECURSE ${root}/bin)
set(desktop ${root}/share/applications/vornex.desktop)
file(READ ${desktop} entry)
string(REPLACE "\nExec=vornex " "\nExec=/usr/games/vornex " changed "${entry}")
if(changed STREQUAL entry)
    message(FATAL_ERROR "deb-staging.cmake: no \"Exec=vornex \" line in ${desktop}")
endif()
file(WRITE ${desktop} "${changed}")

string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(changelog ${root}/share/doc/vornex/changelog)
file(WRITE ${changelog}
    "vornex (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n\n"
    "  * vornex ${CPACK_PACKAGE_VERSION}, packaged from its sources by cpack.\n\n"
    " -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${date}\n")
execute_process(COMMAND gzip -9nf ${changelog} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "deb-staging.cmake: gzip failed on ${changelog}")
endif()
