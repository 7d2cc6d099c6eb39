#pragma once
// A zip archive of one stored (uncompressed) entry, as the description
// loaders read it, for tests that load zipped XML from a file.

#include <zlib.h>

#include <cstdint>
#include <string>

namespace KestravonTest {

inline std::string StoredZip(const std::string& name, const std::string& content) {
  const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size()));
  const uint32_t size = static_cast<uint32_t>(content.size());
  const uint32_t nameSize = static_cast<uint32_t>(name.size());
  std::string zip;
  const auto u16 = [&](uint32_t v) { zip += char(v & 0xFF), zip += char(v >> 8 & 0xFF); };
  const auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  // Local header: signature, version, flags, method 0, time, date, CRC, sizes, name length, extra length.
  u32(0x04034b50), u16(20), u16(0), u16(0), u16(0), u16(0), u32(crc), u32(size), u32(size), u16(nameSize), u16(0);
  zip += name + content;
  const uint32_t directory = static_cast<uint32_t>(zip.size());
  // Central directory entry, then the end record.
  u32(0x02014b50), u16(20), u16(20), u16(0), u16(0), u16(0), u16(0), u32(crc), u32(size), u32(size);
  u16(nameSize), u16(0), u16(0), u16(0), u16(0), u32(0), u32(0);
  zip += name;
  const uint32_t directorySize = static_cast<uint32_t>(zip.size()) - directory;
  u32(0x06054b50), u16(0), u16(0), u16(1), u16(1), u32(directorySize), u32(directory), u16(0);
  return zip;
}

}  // namespace KestravonTest
