# Installing: the program, its decoder where programs keep private
# executables, the catalogues, the desktop entry, icons and metainfo, and a
# Debian package built from the same rules (cpack -G DEB).
include(GNUInstallDirs)

set(PV_DECODER_DIR ${CMAKE_INSTALL_LIBEXECDIR}/pictova)
# The program finds its decoder and catalogues relative to its own folder, so
# an installed tree still works when its prefix moves.
file(RELATIVE_PATH pv_decoder_from_bindir ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBEXECDIR}/pictova/pictova-decoder)
file(RELATIVE_PATH pv_locale_from_bindir ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LOCALEDIR})
set_source_files_properties(${CMAKE_SOURCE_DIR}/engine/pvDecoderPool.cpp
  TARGET_DIRECTORY pv_engine pictova-decoder
  PROPERTIES COMPILE_DEFINITIONS "PV_DECODER_FROM_BINDIR=\"${pv_decoder_from_bindir}\"")
set_source_files_properties(${CMAKE_SOURCE_DIR}/app/pvCatalogueLoader.cpp
  TARGET_DIRECTORY pv_app_logic
  PROPERTIES COMPILE_DEFINITIONS "PV_LOCALE_FROM_BINDIR=\"${pv_locale_from_bindir}\"")

install(TARGETS pictova RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS pictova-decoder RUNTIME DESTINATION ${PV_DECODER_DIR})

file(GLOB pv_install_po CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/po/*.po)
foreach(po ${pv_install_po})
  get_filename_component(lang ${po} NAME_WE)
  install(FILES ${CMAKE_BINARY_DIR}/pictova_${lang}.mo
          DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${lang}/LC_MESSAGES RENAME pictova.mo)
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/resources/pictova.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/pictova.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo RENAME io.github.pictova.Pictova.metainfo.xml)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/pictova.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/pictova-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME pictova.png)
endforeach()

# Installing and packaging take what the build made; they do not build the
# whole tree (tests included) again first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(CPACK_PACKAGE_NAME pictova)
set(CPACK_PACKAGE_VENDOR "Pictova")
set(CPACK_PACKAGE_CONTACT "Pictova maintainers <pictova@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Picture viewer and browser for folders and archives")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The libraries the two executables link, as dpkg-shlibdeps finds them, and
# libcurl, which the web album client loads when it first transfers.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.85)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils")
set(CPACK_GENERATOR DEB)
include(CPack)
