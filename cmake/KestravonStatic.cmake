# Static builds of the stack, for the tests, benchmarks and fuzz targets that
# reach a library's internals (the shared libraries export only their public
# API). <library>_static is an archive of the very objects the shared library
# is built from, so nothing is compiled twice; it carries the library's own
# include directories (its internal headers among them), definitions and
# dependencies, our shared libraries among those replaced by their static
# builds. Linking <library>_static is how a target declares that it reaches
# the library's internals.
#
# <library>_internal_headers gives the internal include directories alone, for
# a target that stays on the shared libraries and uses only internal headers
# that are templates over the public API (a benchmark measuring the shared
# libraries as applications get them). Anything such a header calls that the
# library does not export fails to link: then link <library>_static instead.
#
# An executable links either static builds or shared libraries of ours, never
# both: two copies of a library in one process would mean two system objects,
# two producer registries and two loggers. kestravon_check_static_stacks
# refuses a build that mixes them.

set(KESTRAVON_LIBRARIES CPPLogger Kestravon_z120 KestravonNET)

# kestravon_static_twin(<library> [<folder of internal headers>...]), called at
# the end of the library's own CMakeLists.txt, where the imported targets of its
# dependencies are visible. The folders name internal headers that the
# library's sources include by relative path, beside its include directories.
function(kestravon_static_twin library)
  set(twin ${library}_static)
  add_library(${twin} STATIC EXCLUDE_FROM_ALL $<TARGET_OBJECTS:${library}>)
  get_target_property(includes ${library} INCLUDE_DIRECTORIES)
  list(APPEND includes ${ARGN})
  get_target_property(definitions ${library} COMPILE_DEFINITIONS)
  get_target_property(libraries ${library} LINK_LIBRARIES)
  list(JOIN KESTRAVON_LIBRARIES "|" ours)
  list(TRANSFORM libraries REPLACE "^(${ours})$" "\\1_static")
  target_include_directories(${twin} PUBLIC ${includes})
  add_library(${library}_internal_headers INTERFACE)
  target_include_directories(${library}_internal_headers INTERFACE ${includes})
  target_link_libraries(${twin} PUBLIC ${libraries})
  if(definitions)
    target_compile_definitions(${twin} PUBLIC ${definitions})
  endif()
  target_compile_features(${twin} PUBLIC cxx_std_20)
endfunction()

# Our libraries that target links, directly or through other targets.
function(_kestravon_linked_libraries target result)
  set(seen ${${result}})
  get_target_property(type ${target} TYPE)
  set(libraries)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(direct ${target} LINK_LIBRARIES)
    if(direct)
      list(APPEND libraries ${direct})
    endif()
  endif()
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  if(interface)
    list(APPEND libraries ${interface})
  endif()
  foreach(library ${libraries})
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" library "${library}")
    if(TARGET ${library} AND NOT library IN_LIST seen)
      list(APPEND seen ${library})
      _kestravon_linked_libraries(${library} seen)
    endif()
  endforeach()
  set(${result} ${seen} PARENT_SCOPE)
endfunction()

function(_kestravon_check_directory directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
      continue()
    endif()
    set(linked)
    _kestravon_linked_libraries(${target} linked)
    set(shared)
    set(static)
    foreach(library ${KESTRAVON_LIBRARIES})
      if(library IN_LIST linked)
        list(APPEND shared ${library})
      endif()
      if(${library}_static IN_LIST linked)
        list(APPEND static ${library}_static)
      endif()
    endforeach()
    if(shared AND static)
      list(JOIN shared ", " shared)
      list(JOIN static ", " static)
      message(FATAL_ERROR "${target} links the shared ${shared} and the static ${static}: "
                          "link the static builds of the stack alone")
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory ${subdirectories})
    _kestravon_check_directory(${subdirectory})
  endforeach()
endfunction()

function(kestravon_check_static_stacks)
  _kestravon_check_directory(${CMAKE_SOURCE_DIR})
endfunction()

# Runs once every target of the build, benchmarks included, is defined.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kestravon_check_static_stacks)
