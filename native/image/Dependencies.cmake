include(${CMAKE_CURRENT_LIST_DIR}/save/Dependencies.cmake)
