# The node layer's tests, over recording native nodes and small XML fixtures.
kestravon_test_executable(nodelayer_tests DarOzaZuv KestravonNET Kestravon_testsupport)
find_package(ZLIB REQUIRED)
target_link_libraries(nodelayer_tests PRIVATE ZLIB::ZLIB)
