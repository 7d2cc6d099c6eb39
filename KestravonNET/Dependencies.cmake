# The object layer logs through the native logging service.
target_link_libraries(KestravonNET PRIVATE CPPLogger)
# Headers the node layer and the public objects share inside the library (the
# guarded calls); laid out like include/ but never installed.
target_include_directories(KestravonNET PRIVATE ${CMAKE_CURRENT_LIST_DIR}/internal)
