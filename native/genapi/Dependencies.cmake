# The GenICam engine reads description files with its own XML tree
# (XmlDocument) and inflates zipped ones with zlib.
find_package(ZLIB REQUIRED)
target_link_libraries(Kestravon_z120 PRIVATE ZLIB::ZLIB)
