# The virtual cameras' description file, embedded in the library.
set(_kestravon_virtual_xml ${CMAKE_CURRENT_SOURCE_DIR}/producers/virtual/VirtualCamera.xml)
set(_kestravon_virtual_xml_cpp ${CMAKE_CURRENT_BINARY_DIR}/generated/VirtualCameraXml.cpp)
add_custom_command(
  OUTPUT ${_kestravon_virtual_xml_cpp}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${_kestravon_virtual_xml} -DOUTPUT=${_kestravon_virtual_xml_cpp}
          -DSYMBOL=kVirtualCameraXml -P ${CMAKE_CURRENT_SOURCE_DIR}/producers/virtual/Embed.cmake
  DEPENDS ${_kestravon_virtual_xml} ${CMAKE_CURRENT_SOURCE_DIR}/producers/virtual/Embed.cmake
  COMMENT "Embedding the virtual cameras' description")
target_sources(Kestravon_z120 PRIVATE ${_kestravon_virtual_xml_cpp})
