# The node layer's internal headers (bridges, logging) stay inside the library.
target_include_directories(KestravonNET PRIVATE ${PROJECT_SOURCE_DIR}/DarOzaZuv/src)
