# `make install` and `make deb`: the program, its data, a menu entry, icons,
# AppStream metadata and a man page, in the standard places under the prefix.
include(GNUInstallDirs)

set(BRICKLING_APP_ID com.example.brickling)
set(BRICKLING_ICON_SIZES 16 24 32 48 64 128 256 512)
set(BRICKLING_DATA ${CMAKE_SOURCE_DIR}/data)
set(BRICKLING_PKG_OUT ${CMAKE_BINARY_DIR}/pkg)

set(icon_outputs)
foreach(size ${BRICKLING_ICON_SIZES})
  set(out ${BRICKLING_PKG_OUT}/icons/${size}x${size}/${BRICKLING_APP_ID}.png)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${BRICKLING_PKG_OUT}/icons/${size}x${size}
    COMMAND rsvg-convert -w ${size} -h ${size} ${BRICKLING_DATA}/brickling.svg -o ${out}
    DEPENDS ${BRICKLING_DATA}/brickling.svg)
  list(APPEND icon_outputs ${out})
endforeach()
add_custom_command(OUTPUT ${BRICKLING_PKG_OUT}/brickling.6.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${BRICKLING_PKG_OUT}
  COMMAND ${CMAKE_COMMAND} -E copy ${BRICKLING_DATA}/brickling.6 ${BRICKLING_PKG_OUT}/brickling.6
  COMMAND gzip -9nf ${BRICKLING_PKG_OUT}/brickling.6
  DEPENDS ${BRICKLING_DATA}/brickling.6)
add_custom_target(package_files ALL DEPENDS ${icon_outputs} ${BRICKLING_PKG_OUT}/brickling.6.gz)

install(TARGETS brickling RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program finds these at ../share/brickling from its own folder.
install(DIRECTORY ${BRICKLING_ASSETS_OUT}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/brickling
  PATTERN ".stamp" EXCLUDE PATTERN ".recipes" EXCLUDE)
install(DIRECTORY ${BRICKLING_ASSETS_SRC}/scenes DESTINATION ${CMAKE_INSTALL_DATADIR}/brickling)
install(FILES ${BRICKLING_DATA}/${BRICKLING_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${BRICKLING_DATA}/${BRICKLING_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${BRICKLING_ICON_SIZES})
  install(FILES ${BRICKLING_PKG_OUT}/icons/${size}x${size}/${BRICKLING_APP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${BRICKLING_DATA}/brickling.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${BRICKLING_APP_ID}.svg)
install(FILES ${BRICKLING_PKG_OUT}/brickling.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The Debian package (cpack -G DEB). Shared-library dependencies are read
# from the program; the two libraries it opens on first use and the fonts it
# draws text with are named here, as no linker sees them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brickling)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_VENDOR "Brickling")
set(CPACK_PACKAGE_CONTACT "Brickling developers <brickling@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "house-building game for young children")
set(CPACK_PACKAGE_DESCRIPTION
  "A game for children of three to eight: twelve short stages in which a\ncannon knocks an old building down, a loader clears the rubble, a truck\npours the foundation, and walls, pillars, plaster, paint, furniture, food,\ntoppings and windows go on. No adverts, no network;\nonly the grown-ups' settings are kept.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-mixer-2.0-0, libsdl2-ttf-2.0-0, fonts-comic-neue, fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
set(CPACK_THREADS 0)
include(CPack)
