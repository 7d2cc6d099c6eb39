# Stack traces: Boost.Stacktrace over libbacktrace, which reads the debug
# information in-process (no addr2line child processes).
find_package(Boost 1.74 REQUIRED COMPONENTS stacktrace_backtrace)
target_compile_definitions(KestravonNET PRIVATE BOOST_STACKTRACE_LINK)
target_link_libraries(KestravonNET PRIVATE Boost::stacktrace_backtrace ${CMAKE_DL_LIBS})

# The public headers use C++20 (std::chrono::local_time), so everything that
# links the object layer compiles as C++20 at least.
target_compile_features(KestravonNET PUBLIC cxx_std_20)
