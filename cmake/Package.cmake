# The Debian package: `cpack -G DEB` in a build folder (scripts/package.sh does it from a clean
# one) makes norvale_<version>_<arch>.deb, installing into /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME norvale)
set(CPACK_PACKAGE_VENDOR Brightfold)
set(CPACK_PACKAGE_CONTACT ${NORVALE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StripNotes.cmake)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sticky notes on the desktop, kept in the notification area")
set(CPACK_PACKAGE_DESCRIPTION
    "Norvale puts small, borderless, coloured notes on the screen that you type
into. It lives in the notification area: a double-click on its icon makes a
new note, a single click brings every note to the front. Each note can be
moved, resized, coloured, kept on top, word-wrapped and given its own font.

Every note and option is saved by itself and comes back at the next start.
Its icon shows in any notification area: as a StatusNotifierItem in the
panels that host those (KDE Plasma, Xfce, LXQt, MATE, Cinnamon and others),
and in the older XEmbed system tray elsewhere.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${NORVALE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
