# The logging tests watch what reaches the native logging service, and run
# the service against property files in child processes.
target_link_libraries(object_tests PRIVATE CPPLogger_static)
target_sources(object_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/logging/LoggingTestSupport.cpp)
target_include_directories(object_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/logging)
