# The engine's zip tests deflate their own fixtures.
find_package(ZLIB REQUIRED)
target_link_libraries(native_tests PRIVATE ZLIB::ZLIB)
