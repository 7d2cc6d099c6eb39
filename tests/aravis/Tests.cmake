# Tests that link Aravis: its in-process fake camera beside our engine, and the
# Aravis producer against Aravis's camera simulator. They run in a network
# namespace of their own with only loopback up (InNamespace.sh), so that
# nothing of Aravis can reach a network; there alone the producer's GigE
# Vision interface is on. The producer's tests reach its internals, so the
# executable links the static build.
if(KESTRAVON_TESTSUPPORT_WITH_ARAVIS)
  file(GLOB aravis_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/aravis/testing/*.cpp
                                                 ${CMAKE_CURRENT_SOURCE_DIR}/aravis/genapi/*.cpp)
  set(aravis_test_libraries Kestravon_z120 Kestravon_testsupport)
  if(KESTRAVON_ARAVIS_PRODUCER)
    file(GLOB aravis_producer_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/aravis/producer/*.cpp)
    list(APPEND aravis_test_sources ${aravis_producer_test_sources})
    set(aravis_test_libraries Kestravon_z120_static Kestravon_testsupport)
  endif()
  add_executable(aravis_tests ${aravis_test_sources})
  target_link_libraries(aravis_tests PRIVATE ${aravis_test_libraries} GTest::gtest GTest::gtest_main)
  target_include_directories(aravis_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
  add_test(NAME aravis_tests COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/aravis/InNamespace.sh $<TARGET_FILE:aravis_tests>
                                     --gtest_brief=1)
  set_tests_properties(aravis_tests PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
  # The real cameras' description files lie beside the source tree (CI has them there).
  target_compile_definitions(aravis_tests PRIVATE KESTRAVON_CAMERA_XML_DIR="${CMAKE_CURRENT_LIST_DIR}/../../../shared/camera-xml")
endif()
