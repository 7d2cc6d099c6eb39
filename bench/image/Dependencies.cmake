# The thread count of the conversions is internal to the native library.
target_link_libraries(bench_image PRIVATE Kestravon_z120_static)

# The conversions run side by side with OpenCV's (a benchmark dependency only).
find_package(OpenCV REQUIRED COMPONENTS core imgproc)
target_link_libraries(bench_image PRIVATE opencv_core opencv_imgproc)
target_include_directories(bench_image SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
