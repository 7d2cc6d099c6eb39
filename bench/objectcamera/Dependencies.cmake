# The round statistics shared with the engine's benchmark, and the camera
# feature binding (internal to the object layer, a template over its public
# classes, so the benchmark stays on the shared libraries).
target_include_directories(bench_objectcamera PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../genapi)
target_link_libraries(bench_objectcamera PRIVATE KestravonNET_internal_headers)
