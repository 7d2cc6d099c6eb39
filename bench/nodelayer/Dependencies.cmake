# The camera feature binding is internal to the object layer; it is a
# template over the library's public classes, so the benchmark stays on the
# shared libraries.
target_link_libraries(bench_nodelayer PRIVATE KestravonNET_internal_headers)
