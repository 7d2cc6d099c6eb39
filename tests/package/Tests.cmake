# The public surface as an application sees it.
# Every public header compiles on its own, with nothing but the public include folders.
add_test(NAME public_headers_compile_alone COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check.sh headers)
set_tests_properties(public_headers_compile_alone PROPERTIES ENVIRONMENT "CXX=${CMAKE_CXX_COMPILER}" TIMEOUT 600)

# The installed package: a project outside the tree finds it with
# find_package(KestravonNET) under a prefix of its own and runs a program using
# one of each public class. A sanitized build's libraries need the sanitizers
# in the program too.
if(KESTRAVON_SANITIZE)
  set(package_flags "-fsanitize=address,undefined -fno-omit-frame-pointer")
elseif(KESTRAVON_SANITIZE_THREAD)
  set(package_flags "-fsanitize=thread -fno-omit-frame-pointer")
endif()
add_test(NAME installed_package
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/PackageTest.sh ${PROJECT_BINARY_DIR}
                 ${CMAKE_CURRENT_BINARY_DIR}/installed_package ${CMAKE_CXX_COMPILER} ${CMAKE_GENERATOR}
                 "${package_flags}")
set_tests_properties(installed_package PROPERTIES TIMEOUT 600)
