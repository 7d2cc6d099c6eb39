# The file writer tests read every file back with its codec library, and the
# formats without one (PGM, PPM, BMP) also with OpenCV's readers.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)
find_package(OpenCV REQUIRED COMPONENTS core imgcodecs)
pkg_check_modules(KESTRAVON_TEST_OPENJPEG REQUIRED IMPORTED_TARGET libopenjp2)
target_link_libraries(native_tests PRIVATE PNG::PNG JPEG::JPEG TIFF::TIFF PkgConfig::KESTRAVON_TEST_OPENJPEG ${OpenCV_LIBS})
target_include_directories(native_tests SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
target_sources(native_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/DecodedImage.cpp)
