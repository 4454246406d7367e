# The Debian package (make package: cpack -G DEB). Its files are what cmake --install puts
# under the prefix (cmake/Install.cmake); the package installs them under the same prefix, so
# the paths the programs compiled in from the layout hold.

set(CPACK_PACKAGE_NAME vexmund)
set(CPACK_PACKAGE_VENDOR "Vexmund developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "manages many IP cameras at once")
set(CPACK_PACKAGE_DESCRIPTION
    "Vexmund finds the IP cameras on the PC's network adapters, lists them and runs one command over
every ticked camera: addresses, clock, reboot, factory restore, firmware upgrades, audio and
configuration uploads, OSD titles and whole configuration sections. It plays live video, shows a
camera's QR code and prints labels. vexmund-cli runs the same commands without a window for
production lines; camsim simulates a fleet of cameras.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vexmund developers <maintainers@vexmund.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the programs link (Qt, FFmpeg, TinyXML, SQLite, libpq, image libraries) come from
# dpkg-shlibdeps; these are what they load or show at run time without linking them: Qt's
# platform plugins, and fonts for the Chinese texts and the dialogs' Arial metrics.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-wqy-microhei, fonts-liberation")
# Qt's own buttons and dialogs in Chinese.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")

include(CPack)
