# Tests that link Aravis: its in-process fake camera beside our engine. They run
# in a network namespace of their own with only loopback up, so that nothing of
# Aravis can reach a network even if an interface were left enabled.
if(KESTRAVON_TESTSUPPORT_WITH_ARAVIS)
  file(GLOB aravis_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/aravis/testing/*.cpp
                                                 ${CMAKE_CURRENT_SOURCE_DIR}/aravis/genapi/*.cpp)
  add_executable(aravis_tests ${aravis_test_sources})
  target_link_libraries(aravis_tests PRIVATE Kestravon_z120 Kestravon_testsupport GTest::gtest GTest::gtest_main)
  target_include_directories(aravis_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
  add_test(NAME aravis_tests
           COMMAND unshare -n sh -c "ip link set lo up && exec \"$0\" --gtest_brief=1" $<TARGET_FILE:aravis_tests>)
  set_tests_properties(aravis_tests PROPERTIES TIMEOUT 300)
  # The real cameras' description files lie beside the source tree (CI has them there).
  target_compile_definitions(aravis_tests PRIVATE KESTRAVON_CAMERA_XML_DIR="${CMAKE_CURRENT_LIST_DIR}/../../../shared/camera-xml")
endif()
