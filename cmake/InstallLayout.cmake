# The install layout (GNUInstallDirs): programs in bin/, the English module in the library
# folder's vexmund/ (lib/vexmund, or lib/<multiarch>/vexmund under /usr on Debian), the
# marker that tells an installed copy from a portable one in share/vexmund/. Included before
# the subsystems: the platform layer compiles in the two paths below, relative to the
# program's folder, so an installed copy finds them under whatever prefix it was installed to
# (cmake --install --prefix, the package's /usr).
include(GNUInstallDirs)
set(VEXMUND_INSTALL_MODULEDIR ${CMAKE_INSTALL_LIBDIR}/vexmund)
set(VEXMUND_INSTALL_SHAREDIR ${CMAKE_INSTALL_DATADIR}/vexmund)
set(VEXMUND_INSTALLED_MARKER_NAME installed)
file(RELATIVE_PATH VEXMUND_MODULE_FOLDER_FROM_BIN
     ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/vexmund)
file(RELATIVE_PATH VEXMUND_MARKER_FROM_BIN
     ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/vexmund/${VEXMUND_INSTALLED_MARKER_NAME})
