# Installs the libraries, their public headers and a package configuration, so
# that an application outside the tree can write find_package(KestravonNET).
include(CMakePackageConfigHelpers)

# Installed libraries find each other beside themselves: libKestravonNET needs
# libKestravon_z120 and libCPPLogger, and an application's run path does not
# reach the dependencies of the libraries it loads.
set_target_properties(CPPLogger Kestravon_z120 KestravonNET PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS CPPLogger Kestravon_z120 KestravonNET
        EXPORT KestravonNETTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(DIRECTORY logging/include/ native/include/ runtime/include/ DarOzaZuv/include/ KestravonNET/include/
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT KestravonNETTargets
        NAMESPACE KestravonNET::
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/KestravonNET)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KestravonNETConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/KestravonNETConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/KestravonNET)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/KestravonNETConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/KestravonNETConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/KestravonNETConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/KestravonNET)
