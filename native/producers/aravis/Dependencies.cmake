# The Aravis producer (GigE Vision and USB3 Vision cameras), built when
# KESTRAVON_WITH_ARAVIS is on and libaravis-0.8 is found. Found directly, as
# the test support does: Aravis's pkg-config file also wants libusb's
# development files, which nothing here needs.
set(KESTRAVON_ARAVIS_PRODUCER OFF CACHE INTERNAL "The library has the Aravis producer")
if(KESTRAVON_WITH_ARAVIS)
  pkg_check_modules(KESTRAVON_ARAVIS_GOBJECT IMPORTED_TARGET gobject-2.0 gio-2.0)
  find_path(KESTRAVON_ARAVIS_INCLUDE arv.h PATH_SUFFIXES aravis-0.8)
  find_library(KESTRAVON_ARAVIS_LIBRARY aravis-0.8)
  if(KESTRAVON_ARAVIS_GOBJECT_FOUND AND KESTRAVON_ARAVIS_INCLUDE AND KESTRAVON_ARAVIS_LIBRARY)
    set(KESTRAVON_ARAVIS_PRODUCER ON CACHE INTERNAL "The library has the Aravis producer")
    file(GLOB _kestravon_aravis_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
    target_sources(Kestravon_z120 PRIVATE ${_kestravon_aravis_sources})
    target_include_directories(Kestravon_z120 SYSTEM PRIVATE ${KESTRAVON_ARAVIS_INCLUDE})
    target_link_libraries(Kestravon_z120 PRIVATE ${KESTRAVON_ARAVIS_LIBRARY} PkgConfig::KESTRAVON_ARAVIS_GOBJECT)
    target_compile_definitions(Kestravon_z120 PRIVATE KESTRAVON_WITH_ARAVIS_PRODUCER=1)
  else()
    message(STATUS "Aravis not found: the library is built without the Aravis producer")
  endif()
endif()
