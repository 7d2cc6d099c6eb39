# The camera feature binding is internal to the object layer.
target_include_directories(bench_nodelayer PRIVATE ${PROJECT_SOURCE_DIR}/../KestravonNET/src)
