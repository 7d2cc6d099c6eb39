# The GenICam engine parses description files with pugixml and inflates
# zipped ones with zlib.
find_package(ZLIB REQUIRED)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
target_link_libraries(Kestravon_z120 PRIVATE PkgConfig::PUGIXML ZLIB::ZLIB)
