# The file writer tests read every file back with its codec library.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)
pkg_check_modules(KESTRAVON_TEST_OPENJPEG REQUIRED IMPORTED_TARGET libopenjp2)
target_link_libraries(native_tests PRIVATE PNG::PNG JPEG::JPEG TIFF::TIFF PkgConfig::KESTRAVON_TEST_OPENJPEG)
