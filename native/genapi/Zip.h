#pragma once
// Reads the description file out of zip data: the first entry whose name ends
// in ".xml" (any case), or the first entry. Stored and deflated entries; at
// most Limits::kMaxXmlBytes after inflating.

#include <cstddef>
#include <string>

namespace Kestravon::GenApi::Detail {

bool LooksLikeZip(const void* data, size_t size);
std::string ExtractXmlFromZip(const void* data, size_t size);

}  // namespace Kestravon::GenApi::Detail
