# Codec libraries of the image file writers.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(KESTRAVON_OPENJPEG REQUIRED IMPORTED_TARGET libopenjp2)
pkg_check_modules(KESTRAVON_LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
target_link_libraries(Kestravon_z120 PRIVATE PNG::PNG JPEG::JPEG TIFF::TIFF ZLIB::ZLIB PkgConfig::KESTRAVON_OPENJPEG
                                             PkgConfig::KESTRAVON_LIBDEFLATE)

# The PNG row filter is written to be vectorised, which GCC does fully at -O3.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/PngFilter.cpp PROPERTIES COMPILE_OPTIONS -O3)
