include(${CMAKE_CURRENT_LIST_DIR}/image/save/Tests.cmake)
# OpenCV is the reference of the image conversion tests (never a library dependency).
find_package(OpenCV REQUIRED COMPONENTS core imgproc)
target_link_libraries(native_tests PRIVATE opencv_core opencv_imgproc)
target_include_directories(native_tests SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
# The image tests check CRCs with zlib; the engine's zip tests deflate their own fixtures.
find_package(ZLIB REQUIRED)
target_link_libraries(native_tests PRIVATE ZLIB::ZLIB)
# The real cameras' description files lie beside the source tree (CI has them there).
target_compile_definitions(native_tests PRIVATE KESTRAVON_CAMERA_XML_DIR="${CMAKE_CURRENT_LIST_DIR}/../../../shared/camera-xml")
# pugixml is the reference of the engine's XML tree (never a library dependency).
find_package(PkgConfig REQUIRED)
pkg_check_modules(KESTRAVON_TEST_PUGIXML REQUIRED IMPORTED_TARGET pugixml)
target_link_libraries(native_tests PRIVATE PkgConfig::KESTRAVON_TEST_PUGIXML)
