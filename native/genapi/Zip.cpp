/*
 * Finds one description file inside a zip archive held in memory and returns its unpacked text.
 * FindEntry searches backward for the end-of-directory record, follows it to the central directory
 * and picks an entry; ExtractXmlFromZip then goes through that entry's local header to the data,
 * which it copies or inflates. Sizes and checksum come from the central directory, while the local
 * header serves to find where the data starts. Input that fails a check throws, so a returned
 * string has matched its recorded size and CRC.
 */
#include "genapi/Zip.h"

#include <Kestravon/Exception.h>
#include <Kestravon/Limits.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace Kestravon::GenApi::Detail {

namespace {

constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr uint32_t kCentralHeader = 0x02014b50;
constexpr uint32_t kEndOfDirectory = 0x06054b50;

[[noreturn]] void Corrupt(const char* what) {
  KESTRAVON_THROW(GENICAM_ERR_INVALID_ARGUMENT, (std::string("The zip data is not usable: ") + what).c_str());
}

// Little-endian fields at checked offsets.
struct Bytes {
  const uint8_t* data;
  size_t size;
  uint32_t U16(size_t at) const {
    // at is compared first, so size - at cannot wrap below zero: with size 10, offset 9 leaves 1
    // byte and fails, and offset 11 fails before the subtraction.
    if (at > size || size - at < 2) Corrupt("a record runs past the end");
    return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8;
  }
  uint32_t U32(size_t at) const { return U16(at) | U16(at + 2) << 16; }
};

struct Entry {
  uint32_t method, flags, crc, compressed, uncompressed, localOffset;
  std::string_view name;
};

bool EndsWithXml(std::string_view name) {
  if (name.size() < 4) return false;
  std::string tail(name.substr(name.size() - 4));
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return tail == ".xml";
}

Entry FindEntry(const Bytes& zip) {
  if (zip.size < 22) Corrupt("too short");
  // The end-of-directory record is within the last 64 KiB + 22 bytes.
  const size_t lowest = zip.size > 65557 ? zip.size - 65557 : 0;
  // Starts one past the last possible position because the loop decrements before it reads: with
  // 22 bytes, end begins at 1 and only offset 0 is tried.
  size_t end = zip.size - 22 + 1;
  bool found = false;
  while (end-- > lowest) {
    if (zip.U32(end) == kEndOfDirectory) {
      found = true;
      break;
    }
  }
  if (!found) Corrupt("no end-of-directory record");
  const uint32_t count = zip.U16(end + 10);
  size_t at = zip.U32(end + 16);
  bool haveFirst = false;
  Entry first{};
  for (uint32_t i = 0; i < count; ++i) {
    if (zip.U32(at) != kCentralHeader) Corrupt("bad directory entry");
    Entry entry{
        zip.U16(at + 10), zip.U16(at + 8), zip.U32(at + 16), zip.U32(at + 20), zip.U32(at + 24), zip.U32(at + 42), {}};
    const uint32_t nameLength = zip.U16(at + 28), extra = zip.U16(at + 30), comment = zip.U16(at + 32);
    if (at + 46 + nameLength > zip.size) Corrupt("a name runs past the end");
    entry.name = std::string_view(reinterpret_cast<const char*>(zip.data + at + 46), nameLength);
    // A name ending in '/' is a directory and holds no data. The first other entry is kept as a
    // fallback while the search for .xml goes on.
    if (!entry.name.empty() && entry.name.back() != '/') {
      if (EndsWithXml(entry.name)) return entry;
      if (!haveFirst) first = entry, haveFirst = true;
    }
    at += 46 + size_t(nameLength) + extra + comment;
  }
  if (!haveFirst) Corrupt("no file entry");
  return first;
}

}  // namespace

bool LooksLikeZip(const void* data, size_t size) { return size >= 4 && std::memcmp(data, "PK\x03\x04", 4) == 0; }

std::string ExtractXmlFromZip(const void* data, size_t size) {
  if (data == nullptr) Corrupt("no data");
  const Bytes zip{static_cast<const uint8_t*>(data), size};
  const Entry entry = FindEntry(zip);
  if (entry.flags & 1) Corrupt("the entry is encrypted");
  if (entry.compressed == 0xFFFFFFFF || entry.uncompressed == 0xFFFFFFFF) Corrupt("zip64 entries are not supported");
  if (entry.uncompressed > Limits::kMaxXmlBytes)
    KESTRAVON_THROW(GENICAM_ERR_INVALID_ARGUMENT, "The zipped description is larger than 64 MiB");
  const size_t local = entry.localOffset;
  if (zip.U32(local) != kLocalHeader) Corrupt("bad local header");
  // The name and extra lengths are taken from the local header because its extra field can differ
  // in length from the central one.
  const size_t start = local + 30 + zip.U16(local + 26) + zip.U16(local + 28);
  if (start > size || size - start < entry.compressed) Corrupt("the entry runs past the end");
  const uint8_t* input = zip.data + start;

  std::string out(entry.uncompressed, '\0');
  if (entry.method == 0) {
    if (entry.compressed != entry.uncompressed) Corrupt("stored sizes differ");
    std::memcpy(out.data(), input, entry.compressed);
  } else if (entry.method == 8) {
    z_stream stream{};
    // Negative window bits select raw deflate, as zip entries carry no zlib header or trailer.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) Corrupt("inflate could not start");
    stream.next_in = const_cast<Bytef*>(input);
    stream.avail_in = entry.compressed;
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = entry.uncompressed;
    const int status = inflate(&stream, Z_FINISH);
    // total_out is saved and the stream released before the test below, because Corrupt throws and
    // would skip inflateEnd.
    const uLong produced = stream.total_out;
    inflateEnd(&stream);
    if (status != Z_STREAM_END || produced != entry.uncompressed) Corrupt("the deflated data is damaged");
  } else {
    Corrupt("the entry's compression method is not supported");
  }
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size()));
  if (crc != entry.crc) Corrupt("the entry's checksum does not match");
  return out;
}

}  // namespace Kestravon::GenApi::Detail
