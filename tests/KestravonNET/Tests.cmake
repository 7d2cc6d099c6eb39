# The logging tests watch what reaches the native logging service, and run
# the service against property files in child processes.
target_link_libraries(object_tests PRIVATE CPPLogger_static)
target_sources(object_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/LoggingTestSupport.cpp)
# The image save tests read every file back with its codec library, through
# the same readers as the native save tests.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)
find_package(OpenCV REQUIRED COMPONENTS core imgcodecs)
pkg_check_modules(KESTRAVON_OBJECT_TEST_OPENJPEG REQUIRED IMPORTED_TARGET libopenjp2)
target_sources(object_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/DecodedImage.cpp)
target_include_directories(object_tests SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
target_link_libraries(object_tests PRIVATE PNG::PNG JPEG::JPEG TIFF::TIFF PkgConfig::KESTRAVON_OBJECT_TEST_OPENJPEG
  opencv_core opencv_imgcodecs)
