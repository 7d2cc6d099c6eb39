# Aravis's fake camera for the tests and benchmarks that compare our engine with
# Aravis's, and its camera simulator for those of the Aravis producer. Found
# directly: Aravis's pkg-config file also wants libusb's development files,
# which nothing here needs.
pkg_check_modules(KESTRAVON_TESTSUPPORT_GOBJECT IMPORTED_TARGET gobject-2.0 gio-2.0)
find_path(KESTRAVON_TESTSUPPORT_ARAVIS_INCLUDE arv.h PATH_SUFFIXES aravis-0.8)
find_library(KESTRAVON_TESTSUPPORT_ARAVIS_LIBRARY aravis-0.8)
if(KESTRAVON_TESTSUPPORT_GOBJECT_FOUND AND KESTRAVON_TESTSUPPORT_ARAVIS_INCLUDE AND KESTRAVON_TESTSUPPORT_ARAVIS_LIBRARY)
  set(KESTRAVON_TESTSUPPORT_WITH_ARAVIS ON CACHE INTERNAL "Test support has Aravis's fake camera")
  target_sources(Kestravon_testsupport PRIVATE ${CMAKE_CURRENT_LIST_DIR}/aravis/AravisFakeDevice.cpp
                                              ${CMAKE_CURRENT_LIST_DIR}/aravis/CameraSimulator.cpp)
  target_include_directories(Kestravon_testsupport PUBLIC ${KESTRAVON_TESTSUPPORT_ARAVIS_INCLUDE})
  target_link_libraries(Kestravon_testsupport PUBLIC ${KESTRAVON_TESTSUPPORT_ARAVIS_LIBRARY} PkgConfig::KESTRAVON_TESTSUPPORT_GOBJECT)
  target_compile_definitions(Kestravon_testsupport PUBLIC KESTRAVON_TESTSUPPORT_WITH_ARAVIS=1)
else()
  set(KESTRAVON_TESTSUPPORT_WITH_ARAVIS OFF CACHE INTERNAL "Test support has Aravis's fake camera")
  message(STATUS "Aravis not found: the comparisons with Aravis's engine are not built")
endif()
