# The formula compiler is internal to the native library.
target_link_libraries(bench_formula PRIVATE Kestravon_z120_static)

# Aravis's evaluator runs side by side with ours when the library is there.
# Found directly: its pkg-config file also wants libusb's development files,
# which nothing here needs.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FORMULA_BENCH_GOBJECT IMPORTED_TARGET gobject-2.0)
find_path(FORMULA_BENCH_ARAVIS_INCLUDE arv.h PATH_SUFFIXES aravis-0.8)
find_library(FORMULA_BENCH_ARAVIS_LIBRARY aravis-0.8)
if(FORMULA_BENCH_GOBJECT_FOUND AND FORMULA_BENCH_ARAVIS_INCLUDE AND FORMULA_BENCH_ARAVIS_LIBRARY)
  target_include_directories(bench_formula PRIVATE ${FORMULA_BENCH_ARAVIS_INCLUDE})
  target_link_libraries(bench_formula PRIVATE ${FORMULA_BENCH_ARAVIS_LIBRARY} PkgConfig::FORMULA_BENCH_GOBJECT)
  target_compile_definitions(bench_formula PRIVATE FORMULA_BENCH_WITH_ARAVIS=1)
endif()
