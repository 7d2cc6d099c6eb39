/*
 * Checks the pixel format table against a tab-separated reference file, then the lookups and the
 * size arithmetic built on it. Each line of the file becomes a ReferenceRow, whose index is cast
 * to the enum and looked up in the table. The geometry tests pass an entry from PixelFormatInfoOf
 * to ComputeGeometry and compare stride and image size with figures worked out by hand. An unknown
 * format is reported in two ways: the Find functions return null, while PixelFormatInfoOf throws.
 */
#include <Kestravon/Exception.h>
#include <Kestravon/Image.h>

#include "image/PixelFormatTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

using namespace Kestravon;
using namespace Kestravon::Detail;

namespace {

// One line of the reference. A code or size of 0 means that the column was empty, which the table
// test treats as "the reference does not say".
struct ReferenceRow {
  int index;
  std::string name;
  uint32_t code;
  uint32_t bits;
};

// Parses the reference in file order. If the file cannot be opened the result is empty, and the
// row count check in the test then fails.
std::vector<ReferenceRow> ReadReference() {
  std::ifstream in(std::string(KESTRAVON_TEST_DATA_DIR) + "/image/pfnc-pixel-formats.tsv");
  std::vector<ReferenceRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    // Skips blank lines, comments and the heading line; rfind with position 0 matches only at the
    // start of the line.
    if (line.empty() || line[0] == '#' || line.rfind("index", 0) == 0) continue;
    std::istringstream fields(line);
    std::string index, name, code, bits;
    std::getline(fields, index, '\t');
    std::getline(fields, name, '\t');
    std::getline(fields, code, '\t');
    std::getline(fields, bits, '\t');
    // The code is read as hexadecimal and the size as decimal. Both may be empty, but the index
    // may not: std::stoi throws on text without a number.
    rows.push_back({std::stoi(index), name, code.empty() ? 0u : static_cast<uint32_t>(std::stoul(code, nullptr, 16)),
                    bits.empty() ? 0u : static_cast<uint32_t>(std::stoul(bits))});
  }
  return rows;
}

}  // namespace

TEST(PixelFormatTable, EveryRowHasTheReferenceNumberNameCodeAndSize) {
  const std::vector<ReferenceRow> reference = ReadReference();
  // The loop walks the reference and not the enum, so a format absent from the file would go
  // unnoticed without this count.
  ASSERT_EQ(static_cast<size_t>(PixelFormatEnums::NUM_PIXELFORMAT), reference.size());
  for (const ReferenceRow& row : reference) {
    SCOPED_TRACE(row.name);
    const PixelFormatInfo* info = FindPixelFormat(static_cast<PixelFormatEnums>(row.index));
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(row.name, info->name);
    // Standard codes come from the reference, never invented; a format the
    // reference has none for may carry one of the custom range (bit 31), as
    // the polarised formats do for the virtual cameras.
    if (row.code == 0 && info->code != 0) {
      EXPECT_NE(0u, info->code & 0x80000000u) << "a code outside the custom range where the reference has none";
    } else {
      EXPECT_EQ(row.code, info->code) << "codes come from the reference, never invented";
    }
    if (row.bits != 0) {
      EXPECT_EQ(row.bits, info->bitsPerPixel);
    }
    // Where a code exists its size field is the bits per pixel.
    if (info->code != 0) {
      // The size field is bits 16 to 23 of the code: 0x010C0059 holds 0x0C = 12 bits per pixel and
      // 0x02180014 holds 0x18 = 24.
      EXPECT_EQ((info->code >> 16) & 0xFF, info->bitsPerPixel);
    }
  }
}

// Pins the numeric values, so that an enumerator inserted or moved in the middle of the list is
// noticed. Valid numbers run from 0 to 238, and 239 is their count.
TEST(PixelFormatTable, NumbersTheObjectLayerRelies) {
  EXPECT_EQ(0, static_cast<int>(PixelFormatEnums::Mono8));
  EXPECT_EQ(27, static_cast<int>(PixelFormatEnums::BGR8));
  EXPECT_EQ(28, static_cast<int>(PixelFormatEnums::BGRa8));
  EXPECT_EQ(233, static_cast<int>(PixelFormatEnums::Raw8));
  EXPECT_EQ(238, static_cast<int>(PixelFormatEnums::UNKNOWN_PIXELFORMAT));
  EXPECT_EQ(239, static_cast<int>(PixelFormatEnums::NUM_PIXELFORMAT));
}

TEST(PixelFormatTable, CodesLeadBackToThePfncNameWhereALegacyNameSharesIt) {
  EXPECT_EQ(PixelFormatEnums::RGB8, FindPixelFormatByCode(0x02180014)->format);
  EXPECT_EQ(PixelFormatEnums::YUV422_8_UYVY, FindPixelFormatByCode(0x0210001F)->format);
  EXPECT_EQ(PixelFormatEnums::BayerRG12p, FindPixelFormatByCode(0x010C0059)->format);
  // Zero marks a format without a code, so looking it up must find nothing instead of the first
  // such entry.
  EXPECT_EQ(nullptr, FindPixelFormatByCode(0));
  EXPECT_EQ(nullptr, FindPixelFormatByCode(0x12345678));
  // The first number past the end and a negative one: both sides of the index range have to be
  // checked before the table is read.
  EXPECT_EQ(nullptr, FindPixelFormat(static_cast<PixelFormatEnums>(239)));
  EXPECT_EQ(nullptr, FindPixelFormat(static_cast<PixelFormatEnums>(-1)));
}

// For planar formats the stride is that of a row in one plane, while the image size covers all
// planes.
struct GeometryCase {
  PixelFormatEnums format;
  uint64_t width, height;
  uint64_t stride, imageSize;
};

class PixelFormatGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(PixelFormatGeometry, StrideAndSizeFollowFromTheTable) {
  const GeometryCase& c = GetParam();
  const ImageGeometry g = ComputeGeometry(PixelFormatInfoOf(c.format), c.width, c.height);
  EXPECT_EQ(c.stride, g.stride);
  EXPECT_EQ(c.imageSize, g.imageSize);
}

// Rows are rounded up to whole bytes before they are multiplied by the height: Mono1p at 9 x 2 has
// 9 bits, so 2 bytes per row and 4 in all. RGB16_Planar at 3 x 2 has 3 * 2 = 6 bytes per row,
// times 2 rows and 3 planes = 36. An empty image is valid and has size 0.
INSTANTIATE_TEST_SUITE_P(Formats, PixelFormatGeometry,
                         ::testing::Values(GeometryCase{PixelFormatEnums::Mono8, 5, 3, 5, 15},
                                           GeometryCase{PixelFormatEnums::Mono16, 5, 3, 10, 30},
                                           GeometryCase{PixelFormatEnums::Mono12p, 5, 2, 8, 16},  // 60 bits per row
                                           GeometryCase{PixelFormatEnums::Mono10p, 3, 1, 4, 4},   // 30 bits
                                           GeometryCase{PixelFormatEnums::Mono12Packed, 4, 2, 6,
                                                        12},  // pairs in 3 bytes
                                           GeometryCase{PixelFormatEnums::Mono1p, 9, 2, 2, 4},
                                           GeometryCase{PixelFormatEnums::RGB8, 4, 2, 12, 24},
                                           GeometryCase{PixelFormatEnums::RGB8_Planar, 4, 2, 4, 24},  // three planes
                                           GeometryCase{PixelFormatEnums::RGB16_Planar, 3, 2, 6, 36},
                                           GeometryCase{PixelFormatEnums::RGB10p32, 2, 1, 8, 8},
                                           GeometryCase{PixelFormatEnums::YUV422_8_UYVY, 4, 2, 8, 16},
                                           GeometryCase{PixelFormatEnums::YUV411_8_UYYVYY, 8, 1, 12, 12},
                                           GeometryCase{PixelFormatEnums::Coord3D_ABC32f, 2, 2, 24, 48},
                                           GeometryCase{PixelFormatEnums::Mono8, 0, 0, 0, 0}));

// The width of 2^40 matters beside 65536: its low 32 bits are 0, so a check made after narrowing
// would take it for an empty image, which is allowed.
TEST(PixelFormatGeometryLimits, RefusesWhatTheFormatOrTheCapsForbid) {
  struct Case {
    PixelFormatEnums format;
    uint64_t width, height;
  } cases[] = {
      {PixelFormatEnums::YUV422_8_UYVY, 5, 2},  // 4:2:2 needs pixel pairs
      {PixelFormatEnums::YCbCr422_8, 3, 1},
      {PixelFormatEnums::YUV411_8_UYYVYY, 6, 1},  // 4:1:1 needs groups of four
      {PixelFormatEnums::Mono8, 65536, 1},
      {PixelFormatEnums::Mono8, 1, 65536},
      {PixelFormatEnums::Mono8, uint64_t{1} << 40, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    try {
      ComputeGeometry(PixelFormatInfoOf(c.format), c.width, c.height);
      // Reached only when nothing was thrown. FAIL returns from the test, so the remaining cases
      // are not run.
      FAIL() << "accepted";
    } catch (const Exception& e) {
      EXPECT_EQ(KESTRAVON_ERR_INVALID_PARAMETER, e.GetError());
    }
  }
  try {
    // The padding is 2^64 - 5, so adding it to the 10-byte row would wrap round to a stride of 5,
    // which looks plausible but is shorter than the row.
    ComputeGeometry(PixelFormatInfoOf(PixelFormatEnums::Mono8), 10, 10, ~uint64_t{0} - 4);
    FAIL() << "a wrapping row padding was accepted";
  } catch (const Exception& e) {
    EXPECT_EQ(KESTRAVON_ERR_INVALID_PARAMETER, e.GetError());
    // The caps above raise the same error code, so the message is what shows that the overflow was
    // detected.
    EXPECT_NE(nullptr, std::strstr(e.GetErrorMessage(), "overflow"));
  }
  EXPECT_THROW(PixelFormatInfoOf(static_cast<PixelFormatEnums>(400)), Exception);
}
