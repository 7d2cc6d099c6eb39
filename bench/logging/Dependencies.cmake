# The native library's own log call is internal to it; the object layer's
# logger runs beside it in the same static build of the stack.
target_link_libraries(bench_logging PRIVATE KestravonNET_static)
