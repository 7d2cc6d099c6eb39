# The GenICam engine reads description files with its own XML tree
# (XmlDocument) and inflates zipped ones with zlib.
find_package(ZLIB REQUIRED)
target_link_libraries(Kestravon_z120 PRIVATE ZLIB::ZLIB)

# The load's code sits together in the shared library (LoadPath.ld), so that
# the first load in a process touches few pages of it. The linker script
# augments the default layout of GNU ld.
file(GLOB_RECURSE KESTRAVON_GENAPI_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
set_source_files_properties(${KESTRAVON_GENAPI_SOURCES} TARGET_DIRECTORY Kestravon_z120 PROPERTIES COMPILE_OPTIONS
                                                                                           -ffunction-sections)
target_link_options(Kestravon_z120 PRIVATE "LINKER:-T,${CMAKE_CURRENT_LIST_DIR}/LoadPath.ld")
set_property(TARGET Kestravon_z120 APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/LoadPath.ld)
