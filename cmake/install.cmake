# Installing vornex: its version, `cmake --install` (the player, the demo disc, the menu entry,
# icons, AppStream metadata, the manual page and the documentation), the Debian package
# (`cpack -G DEB`, see scripts/package-deb) and the Windows build's resources.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/version.cmake)

# ---- The version
# Worked out when the build is configured (for the package) and again at every build (for
# the executable, so that a new commit shows without configuring again).
vornex_version_of(VORNEX_VERSION ${CMAKE_SOURCE_DIR} ${PROJECT_VERSION})
set(VORNEX_GENERATED ${CMAKE_BINARY_DIR}/generated)
set(version_script ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
    -DPROJECT_VERSION=${PROJECT_VERSION} -DOUTPUT_DIR=${VORNEX_GENERATED}
    -P ${CMAKE_CURRENT_LIST_DIR}/version.cmake)
execute_process(COMMAND ${version_script})
add_custom_target(vornex_version
    COMMAND ${version_script}
    BYPRODUCTS ${VORNEX_GENERATED}/version.cpp ${VORNEX_GENERATED}/version.rc.h
               ${VORNEX_GENERATED}/version.txt
    VERBATIM)
target_sources(vornex_app PRIVATE ${VORNEX_GENERATED}/version.cpp)
add_dependencies(vornex_app vornex_version)

# "--menu" finds the installed demo disc from the executable's directory.
file(RELATIVE_PATH demo_from_bin ${CMAKE_INSTALL_FULL_BINDIR}
    ${CMAKE_INSTALL_FULL_DATADIR}/vornex/demo)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/app/menu.cpp APPEND PROPERTY
    COMPILE_DEFINITIONS VORNEX_DEMO_FROM_BIN="${demo_from_bin}")

# ---- Windows: vornex.exe carries its version and its icon, drawn by the `icons` tool.
if(CMAKE_CROSSCOMPILING)
    if(MINGW)
        set(windows_icon ${VORNEX_GENERATED}/vornex.ico)
        add_custom_command(OUTPUT ${windows_icon}
            COMMAND ${VORNEX_ICON_COMMAND} ico ${windows_icon} 16 24 32 48 64 256
            DEPENDS ${VORNEX_ICON_DEPENDS}
            COMMENT "Drawing vornex.ico"
            VERBATIM)
        enable_language(RC)
        set(rc ${CMAKE_SOURCE_DIR}/packaging/vornex.rc)
        set(rc_depends ${VORNEX_GENERATED}/version.rc.h ${VORNEX_GENERATED}/icon.rc.h
                       ${windows_icon})
        # The icon's path goes in through a header: windres hands its -D options to the
        # preprocessor through a shell, which would take the quotes off the path.
        vornex_write_if_changed(${VORNEX_GENERATED}/icon.rc.h
                                "#define VORNEX_ICON_FILE \"${windows_icon}\"\n")
        set_source_files_properties(${rc} PROPERTIES
            INCLUDE_DIRECTORIES ${VORNEX_GENERATED}
            OBJECT_DEPENDS "${rc_depends}")
        target_sources(vornex PRIVATE ${rc})
        add_dependencies(vornex vornex_version)
    endif()
    return()
endif()

# ---- What the install holds beside the executable, made by the build
# Where the project is published. The AppStream id is a reverse domain name under it, and the
# metadata points software centres at the screenshot there (docs/title.png).
set(VORNEX_APPSTREAM_ID "org.example.vornex" CACHE STRING "AppStream id of vornex")
set(VORNEX_SCREENSHOT_URL "https://vornex.example.org/title.png" CACHE STRING
    "Web address of the screenshot of vornex's AppStream metadata (docs/title.png)")

# Icons of the sizes the desktop asks for most, drawn by the `icons` tool.
set(VORNEX_ICON_SIZES 48 64 128 256)
set(icon_dir ${CMAKE_BINARY_DIR}/icons)
set(icon_files "")
foreach(size ${VORNEX_ICON_SIZES})
    list(APPEND icon_files ${icon_dir}/${size}x${size}/apps/vornex.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
    COMMAND icons png ${icon_dir} ${VORNEX_ICON_SIZES}
    DEPENDS icons
    COMMENT "Drawing the icons"
    VERBATIM)

# The manual page, from "vornex --help" and the README.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(man_page ${CMAKE_BINARY_DIR}/man/vornex.6)
add_custom_command(OUTPUT ${man_page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/packaging/manpage.py $<TARGET_FILE:vornex>
            ${CMAKE_SOURCE_DIR}/README.md ${man_page}
    COMMAND gzip -9nf ${man_page}
    DEPENDS vornex ${CMAKE_SOURCE_DIR}/packaging/manpage.py ${CMAKE_SOURCE_DIR}/README.md
    COMMENT "Writing the manual page"
    VERBATIM)

set(metainfo ${CMAKE_BINARY_DIR}/${VORNEX_APPSTREAM_ID}.metainfo.xml)
configure_file(${CMAKE_SOURCE_DIR}/packaging/vornex.metainfo.xml.in ${metainfo} @ONLY)

# Everything an install takes; `cmake --build DIR` makes it too.
add_custom_target(install_files ALL DEPENDS vornex demo_disc ${icon_files} ${man_page}.gz)

# ---- The install
install(TARGETS vornex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vornex/demo)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/vornex.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${icon_dir}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/packaging/copyright
    DESTINATION ${CMAKE_INSTALL_DOCDIR})

# ---- The Debian package: cpack -G DEB in the build directory (scripts/package-deb)
set(CPACK_PACKAGE_NAME vornex)
set(CPACK_PACKAGE_VERSION ${VORNEX_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "player for the interactive movie Velmorrow")
set(CPACK_PACKAGE_DESCRIPTION
    "vornex is a native player for Velmorrow, the interactive movie that shipped on
CD. It runs the game straight from a copy of the CD: its shots, pictures and
animations, its sound effects and music, and the CD audio tracks through a CUE
sheet.

A demo disc comes with it: a short adventure on a lighthouse island, in English
and in French, made entirely by vornex's own tools. The menu entry starts
vornex on it, and later on the game last played.")
set(VORNEX_PACKAGE_MAINTAINER
    "vornex maintainers <maintainers@users.noreply.c-seed-c0e53f25.example>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VORNEX_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb-staging.cmake)
# cpack takes what the build made (scripts/package-deb builds install_files first) and does not
# build every target of the tree, tests included, before it installs.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
include(CPack)
