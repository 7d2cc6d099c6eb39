# The file writers are internal to the native library.
target_link_libraries(bench_imagesave PRIVATE Kestravon_z120_static)

# OpenCV's imwrite runs beside our writers; the comparison needs it.
find_package(OpenCV REQUIRED COMPONENTS core imgcodecs)
target_link_libraries(bench_imagesave PRIVATE ${OpenCV_LIBS})
target_include_directories(bench_imagesave PRIVATE ${OpenCV_INCLUDE_DIRS})
