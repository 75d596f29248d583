# Finds every library Pictova links and folds them into one interface target,
# pv::deps. Each check fails early with the Debian package that provides it.

find_package(PkgConfig)
if(NOT PkgConfig_FOUND)
  message(FATAL_ERROR "pkg-config is missing: apt-get install pkg-config")
endif()

find_package(wxWidgets 3.2 COMPONENTS core base xml)
if(NOT wxWidgets_FOUND)
  message(FATAL_ERROR "wxWidgets 3.2 (GTK 3) was not found: apt-get install libwxgtk3.2-dev")
endif()
if(wxWidgets_VERSION_STRING VERSION_LESS 3.2 OR wxWidgets_VERSION_STRING VERSION_GREATER_EQUAL 3.3)
  message(FATAL_ERROR "Pictova needs wxWidgets 3.2, found ${wxWidgets_VERSION_STRING}")
endif()
execute_process(COMMAND ${wxWidgets_CONFIG_EXECUTABLE} --selected-config
                OUTPUT_VARIABLE PV_WX_CONFIG OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT PV_WX_CONFIG MATCHES "gtk3")
  message(FATAL_ERROR "Pictova needs the GTK 3 build of wxWidgets, found '${PV_WX_CONFIG}': apt-get install libwxgtk3.2-dev")
endif()
include(${wxWidgets_USE_FILE})

find_path(FREEIMAGE_INCLUDE_DIR FreeImage.h)
find_library(FREEIMAGE_LIBRARY freeimage)
if(NOT FREEIMAGE_INCLUDE_DIR OR NOT FREEIMAGE_LIBRARY)
  message(FATAL_ERROR "FreeImage was not found: apt-get install libfreeimage-dev")
endif()

find_package(CURL)
if(NOT CURL_FOUND)
  message(FATAL_ERROR "libcurl was not found: apt-get install libcurl4-openssl-dev")
endif()

pkg_check_modules(PV_GIO gio-2.0)
if(NOT PV_GIO_FOUND)
  message(FATAL_ERROR "GIO was not found: apt-get install libglib2.0-dev")
endif()

pkg_check_modules(PV_GTK gtk+-3.0)
if(NOT PV_GTK_FOUND)
  message(FATAL_ERROR "GTK 3 was not found: apt-get install libgtk-3-dev")
endif()

pkg_check_modules(PV_TURBOJPEG libturbojpeg)
if(NOT PV_TURBOJPEG_FOUND)
  message(FATAL_ERROR "TurboJPEG was not found: apt-get install libturbojpeg0-dev")
endif()

pkg_check_modules(PV_LIBARCHIVE libarchive)
if(NOT PV_LIBARCHIVE_FOUND)
  message(FATAL_ERROR "libarchive was not found: apt-get install libarchive-dev")
endif()

find_package(ZLIB)
if(NOT ZLIB_FOUND)
  message(FATAL_ERROR "zlib was not found: apt-get install zlib1g-dev")
endif()

find_package(X11)
if(NOT X11_FOUND)
  message(FATAL_ERROR "Xlib was not found: apt-get install libx11-dev")
endif()

find_package(Threads REQUIRED)

add_library(pv_deps INTERFACE)
add_library(pv::deps ALIAS pv_deps)
# libcurl is loaded when the web album client first transfers something
# (webalbum/pvCurlLibrary): only its headers are needed here.
target_include_directories(pv_deps SYSTEM INTERFACE
  ${FREEIMAGE_INCLUDE_DIR} ${PV_GIO_INCLUDE_DIRS} ${PV_GTK_INCLUDE_DIRS} ${PV_TURBOJPEG_INCLUDE_DIRS}
  ${PV_LIBARCHIVE_INCLUDE_DIRS} $<TARGET_PROPERTY:CURL::libcurl,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(pv_deps INTERFACE
  ${wxWidgets_LIBRARIES} ${FREEIMAGE_LIBRARY} ${CMAKE_DL_LIBS}
  ${PV_GIO_LINK_LIBRARIES} ${PV_GTK_LINK_LIBRARIES} ${PV_TURBOJPEG_LINK_LIBRARIES}
  ${PV_LIBARCHIVE_LINK_LIBRARIES} ZLIB::ZLIB X11::X11 Threads::Threads)
