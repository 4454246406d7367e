# cmake --install: the programs, the English module, the desktop entry and icon, the user
# documents, and the marker by which an installed copy knows that it is one
# (platform/SettingsLocation.h). Layout: cmake/InstallLayout.cmake; docs/install.md.

install(TARGETS vexmund vexmund-cli camsim fwpack qrgen cfgdoc pcmconv
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS LANG_EN
        LIBRARY DESTINATION ${VEXMUND_INSTALL_MODULEDIR})

# The marker: a plain file naming the version, made in the build tree outside any bin/..
# layout, so the build tree itself stays a portable copy.
set(marker ${PROJECT_BINARY_DIR}/install-layout/${VEXMUND_INSTALLED_MARKER_NAME})
file(CONFIGURE OUTPUT ${marker}
     CONTENT "Vexmund ${PROJECT_VERSION}: an installed copy keeps its settings in the user's configuration folder.\n")
install(FILES ${marker} DESTINATION ${VEXMUND_INSTALL_SHAREDIR})

install(FILES ${PROJECT_SOURCE_DIR}/resources/vexmund.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/vexmund.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Debian keeps a package's documents under its own name, not the project's (DOCDIR).
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/install.md ${PROJECT_SOURCE_DIR}/docs/cli.md
              ${PROJECT_SOURCE_DIR}/docs/camsim.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vexmund)
