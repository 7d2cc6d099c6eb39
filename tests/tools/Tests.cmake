# The command-line tool, run as a child process: its commands, their output,
# files and exit codes, over the virtual cameras.
kestravon_test_executable(tool_tests tools)
# The tool's camera choice is also called in-process, over the shared object layer.
target_sources(tool_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../tools/kestravon/CameraChoice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../tools/kestravon/NodeText.cpp)
target_include_directories(tool_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../tools)
target_link_libraries(tool_tests PRIVATE KestravonNET)
find_package(ZLIB REQUIRED)
target_link_libraries(tool_tests PRIVATE ZLIB::ZLIB)
target_compile_definitions(tool_tests PRIVATE KESTRAVON_TOOL_PATH="$<TARGET_FILE:kestravon>")
add_dependencies(tool_tests kestravon)
# The files the tool writes are read back with their codec libraries.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)
find_package(OpenCV REQUIRED COMPONENTS core imgcodecs)
pkg_check_modules(KESTRAVON_TOOL_TEST_OPENJPEG REQUIRED IMPORTED_TARGET libopenjp2)
target_sources(tool_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/DecodedImage.cpp)
target_include_directories(tool_tests SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
target_link_libraries(tool_tests PRIVATE PNG::PNG JPEG::JPEG TIFF::TIFF PkgConfig::KESTRAVON_TOOL_TEST_OPENJPEG
  opencv_core opencv_imgcodecs)
