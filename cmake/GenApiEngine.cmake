# Whether the native GenICam engine can load description files yet: the tests,
# benchmarks and fuzz targets that need a loaded node map are only built then.
file(GLOB_RECURSE _kestravon_genapi_sources ${CMAKE_CURRENT_LIST_DIR}/../native/genapi/*.cpp)
set(_kestravon_engine_loads OFF)
foreach(_source ${_kestravon_genapi_sources})
  file(STRINGS ${_source} _kestravon_hits REGEX "NodeMap::LoadXMLFromBuffer")
  if(_kestravon_hits)
    set(_kestravon_engine_loads ON)
    break()
  endif()
endforeach()
set(KESTRAVON_GENAPI_ENGINE_LOADS ${_kestravon_engine_loads} CACHE INTERNAL "The GenICam engine loads description files")
