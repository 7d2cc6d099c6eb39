include(${CMAKE_CURRENT_LIST_DIR}/image/save/Tests.cmake)
