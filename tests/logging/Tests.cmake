# The service's tests also reach its internal headers.
target_include_directories(logging_tests PRIVATE ${PROJECT_SOURCE_DIR}/logging/src)
