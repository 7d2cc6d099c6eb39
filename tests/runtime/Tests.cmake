# Builds with debug information resolve stack frames to source files and lines.
target_compile_definitions(runtime_tests PRIVATE
  KESTRAVON_TEST_HAS_DEBUG_INFO=$<IF:$<OR:$<CONFIG:Debug>,$<CONFIG:RelWithDebInfo>>,1,0>)
