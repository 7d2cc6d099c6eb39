# Stack traces: Boost.Stacktrace over libbacktrace, which reads the debug
# information in-process (no addr2line child processes).
find_package(Boost 1.74 REQUIRED COMPONENTS stacktrace_backtrace)
target_compile_definitions(KestravonNET PRIVATE BOOST_STACKTRACE_LINK)
target_link_libraries(KestravonNET PRIVATE Boost::stacktrace_backtrace ${CMAKE_DL_LIBS})
