# Installation and the Debian package (scripts/package.sh).
include(GNUInstallDirs)

set(ZV_PAKET_BETREUER "QEL Belvoro Team <kassenwart@qel-belvoro.de>"
    CACHE STRING "Maintainer of the Debian package (name and mail address)")
if(ZV_PAKET_BETREUER MATCHES "@(localhost|example)|^[^<]*$")
  message(FATAL_ERROR "ZV_PAKET_BETREUER needs a name and a real mail address, got \"${ZV_PAKET_BETREUER}\"")
endif()
set(ZV_PAKET_NAME qel-belvoro)
set(ZV_APPSTREAM_ID de.qel_belvoro.belvoro)

install(TARGETS qel_zv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES resources/linux/qel-belvoro.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/linux/qel-belvoro.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES resources/linux/qel-belvoro.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install(FILES resources/linux/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${ZV_PAKET_NAME})
# Changelog, man page and software-centre entry carry the version and the date of the
# last commit; they are made when the package is put together, not at every build.
install(CODE "
  set(ZV_QUELLE \"${PROJECT_SOURCE_DIR}\")
  set(ZV_ARBEIT \"${PROJECT_BINARY_DIR}/paketdateien\")
  set(ZV_ZIEL \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  set(ZV_PAKET_NAME \"${ZV_PAKET_NAME}\")
  set(ZV_PAKET_BETREUER \"${ZV_PAKET_BETREUER}\")
  set(ZV_APPSTREAM_ID \"${ZV_APPSTREAM_ID}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/Paketdateien.cmake\")")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ZV_PAKET_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "QEL Belvoro")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Buchhaltung für gemeinnützige Vereine")
# Lines of at most 80 characters: the package tools show them as they are.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "QEL Belvoro ist die Buchhaltung für den Kassenwart eines gemeinnützigen"
  "Vereins: Buchungen auf Kasse und Bankkonten mit ihren Gegenkonten,"
  "aufgeteilt auf die steuerlichen Bereiche, Kontoauszüge der Bank einlesen,"
  "Journale, Saldenlisten und der Jahresabschluss mit der Mappe für die"
  "Kassenprüfer. Berichte lassen sich auch ohne Fenster von der"
  "Kommandozeile schreiben (qel_zv --bericht).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZV_PAKET_BETREUER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.qel-belvoro.de/")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Libraries from the binary; the platform plugin, the German button texts and the
# opener of downloaded updates are loaded at run time and named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-image-formats-plugins, qt6-translations-l10n, xdg-utils, fonts-dejavu-core")
include(CPack)
