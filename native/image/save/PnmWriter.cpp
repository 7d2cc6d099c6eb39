// PGM (P5, P2) and PPM (P6, P3): a text header "P5\n<width> <height>\n<maxval>\n"
// followed by the samples, one byte each for maxval 255 and two bytes most
// significant first for maxval 65535; the ASCII forms write decimal samples
// separated by spaces, at most 70 characters per line.

#include "image/save/FormatWriters.h"
#include "image/save/RowReader.h"
#include "image/save/SampleLayoutInfo.h"

#include <string>

namespace Kestravon::Detail {
namespace {

constexpr size_t kMaxAsciiLine = 70;

void WriteAsciiRow(OutputFile& out, const uint8_t* row, uint64_t samples, bool sixteen, std::string& text) {
  text.clear();
  size_t lineStart = 0;
  char digits[8];
  for (uint64_t i = 0; i < samples; ++i) {
    uint32_t v = sixteen ? (uint32_t{row[2 * i]} << 8 | row[2 * i + 1]) : row[i];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    if (i != 0) {
      if (text.size() - lineStart + 1 + n > kMaxAsciiLine) {
        text.push_back('\n');
        lineStart = text.size();
      } else {
        text.push_back(' ');
      }
    }
    while (n > 0) text.push_back(digits[--n]);
  }
  text.push_back('\n');
  out.Write(text.data(), text.size());
}

}  // namespace

void WritePnm(OutputFile& out, const PixelView& view, bool color, bool binary) {
  const bool sixteen = InfoOf(view.layout).bytesPerSample == 2;
  const SampleLayout target = MakeLayout(color, false, sixteen, false);
  const char* magic = color ? (binary ? "P6" : "P3") : (binary ? "P5" : "P2");
  const std::string header = std::string(magic) + "\n" + std::to_string(view.width) + " " +
                             std::to_string(view.height) + "\n" + (sixteen ? "65535" : "255") + "\n";
  out.Write(header.data(), header.size());

  RowReader rows(view, target, true);
  const uint64_t samples = uint64_t{view.width} * InfoOf(target).channels;
  std::string text;
  for (uint32_t y = 0; y < view.height; ++y) {
    const uint8_t* row = rows.Row(y);
    if (binary) {
      out.Write(row, rows.RowBytes());
    } else {
      WriteAsciiRow(out, row, samples, sixteen, text);
    }
  }
}

}  // namespace Kestravon::Detail
