# The logging tests watch what reaches the native logging service.
target_link_libraries(object_tests PRIVATE CPPLogger)
