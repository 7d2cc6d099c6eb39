# The camera feature binding is internal to the object layer; it is a
# template over the library's public classes.
target_include_directories(bench_nodelayer PRIVATE ${PROJECT_SOURCE_DIR}/../KestravonNET/internal)
