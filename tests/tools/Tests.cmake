# The command-line tool, run as a child process: its commands, their output,
# files and exit codes, over the virtual cameras.
kestravon_test_executable(tool_tests tools)
find_package(ZLIB REQUIRED)
target_link_libraries(tool_tests PRIVATE ZLIB::ZLIB)
target_compile_definitions(tool_tests PRIVATE KESTRAVON_TOOL_PATH="$<TARGET_FILE:kestravon>")
add_dependencies(tool_tests kestravon)
