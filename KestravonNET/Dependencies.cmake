# The object layer logs through the native logging service.
target_link_libraries(KestravonNET PRIVATE CPPLogger)
