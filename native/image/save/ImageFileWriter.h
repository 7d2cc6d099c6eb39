#pragma once
// Temporary stand-in until the file writers land: the agreed interface only.

#include <Kestravon/ImageFileOptions.h>

#include <cstdint>
#include <string>

namespace Kestravon::Detail {
enum class SampleLayout { Mono8, Mono16, RGB8, BGR8, RGBa8, BGRa8, RGB16, BGR16, RGBa16, BGRa16 };
struct PixelView { const uint8_t* data; uint32_t width; uint32_t height; uint64_t stride; SampleLayout layout; };
ImageFileFormat FormatFromFileName(const std::string& fileName);
SampleLayout LayoutForFile(ImageFileFormat format, bool color, bool alpha, uint32_t bitsPerChannel);
void WriteImageFile(const std::string& fileName, ImageFileFormat format, const PixelView& view, const void* options);
void WriteRawFile(const std::string& fileName, const void* data, uint64_t size);
}
