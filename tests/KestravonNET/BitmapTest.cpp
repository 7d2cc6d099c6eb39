// The bitmap types of the views: a drawing bitmap over memory it does not
// own, and the presentation-framework bitmaps that own copies.

#include <KestravonNET/Drawing/Bitmap.h>
#include <KestravonNET/Media/WriteableBitmap.h>
#include <KestravonNET/Runtime/Exceptions.h>

#include "ManagedImageFixture.h"

#include <gtest/gtest.h>

using namespace KestravonTest;
using Drawing::Bitmap;
using Drawing::Color;
using Media::Int32Rect;
using Media::WriteableBitmap;

// Checks two families of bitmap types by giving them small byte arrays whose every pixel can be
// worked out by hand. The drawing bitmap is a view: it reads the caller's memory through a stride
// and a pixel format until it is detached. The media bitmaps hold their own pixels: a source
// copies its input once, and a writeable bitmap copies marked areas from its back buffer to the
// shown image when the last lock is released. Arguments that do not fit the memory must raise an
// ArgumentException, and calls in the wrong state an InvalidOperationException.
TEST(DrawingBitmap, RefusesWhatCannotDescribeItsMemory) {
  std::vector<uint8_t> memory(64);
  struct Case {
    const char* name;
    int32_t width, height, stride;
    Drawing::PixelFormat format;
    void* scan0;
  };
  // Each case breaks one rule and keeps the rest valid, so a missing check shows up under its own
  // name. For the short stride, three pixels of 3 bytes need 9 bytes and only 8 are given.
  const Case refused[] = {
      {.name = "no columns",
       .width = 0,
       .height = 2,
       .stride = 8,
       .format = Drawing::PixelFormat::Format8bppIndexed,
       .scan0 = memory.data()},
      {.name = "no rows",
       .width = 2,
       .height = 0,
       .stride = 8,
       .format = Drawing::PixelFormat::Format8bppIndexed,
       .scan0 = memory.data()},
      {.name = "no memory",
       .width = 2,
       .height = 2,
       .stride = 8,
       .format = Drawing::PixelFormat::Format8bppIndexed,
       .scan0 = nullptr},
      {.name = "stride shorter than a row",
       .width = 3,
       .height = 2,
       .stride = 8,
       .format = Drawing::PixelFormat::Format24bppRgb,
       .scan0 = memory.data()},
      {.name = "unknown layout",
       .width = 2,
       .height = 2,
       .stride = 8,
       .format = static_cast<Drawing::PixelFormat>(7),
       .scan0 = memory.data()},
  };
  for (const Case& c : refused)
    EXPECT_THROW(Bitmap(c.width, c.height, c.stride, c.format, c.scan0), Runtime::ArgumentException) << c.name;
  // Any stride that holds a row will do, a multiple of four or not.
  EXPECT_EQ(9, Bitmap(3, 2, 9, Drawing::PixelFormat::Format24bppRgb, memory.data()).Stride());
  // Five pixels of one byte fill the stride of 5 exactly, with no padding.
  EXPECT_EQ(5, Bitmap(5, 2, 5, Drawing::PixelFormat::Format8bppIndexed, memory.data()).Stride());
}

TEST(DrawingBitmap, ShowsItsMemoryInEachLayout) {
  // Two rows of 2 pixels, stride 9: 24 bits as blue, green, red; 32 bits ignore the fourth byte.
  std::vector<uint8_t> memory = {1, 2, 3, 4, 5, 6, 0, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0, 0};
  Bitmap rgb24(2, 2, 9, Drawing::PixelFormat::Format24bppRgb, memory.data());
  EXPECT_EQ(Color::FromArgb(3, 2, 1), rgb24.GetPixel(0, 0));
  // Row 1 starts at byte 9 and pixel 1 lies 3 bytes further, so bytes 12 to 14 hold blue 10, green
  // 11 and red 12. FromArgb takes red first.
  EXPECT_EQ(Color::FromArgb(12, 11, 10), rgb24.GetPixel(1, 1));
  // A second view over the same bytes, one pixel wide. Its first pixel has 4 as its fourth byte,
  // yet the alpha must come out as 255.
  Bitmap rgb32(1, 2, 9, Drawing::PixelFormat::Format32bppRgb, memory.data());
  EXPECT_EQ(Color::FromArgb(255, 3, 2, 1), rgb32.GetPixel(0, 0)) << "the fourth byte is not alpha";
  EXPECT_EQ(Color::FromArgb(9, 8, 7), rgb32.GetPixel(0, 1));
  // Byte 9 is the blue part of the pixel at column 0, row 1, so a change to the array must show in
  // that pixel.
  memory[9] = 99;
  EXPECT_EQ(Color::FromArgb(9, 8, 99), rgb32.GetPixel(0, 1)) << "no copy";
  EXPECT_EQ(memory.data(), rgb24.Scan0());
  // Columns run from 0 to width - 1, so 2 is the first one outside.
  EXPECT_THROW(rgb24.GetPixel(2, 0), Runtime::ArgumentException);
  EXPECT_THROW(rgb24.GetPixel(0, -1), Runtime::ArgumentException);
  EXPECT_EQ(0u, rgb24.Palette().Entries().size());

  // The same memory read as indices: the three pixels hold 1, 2 and 3.
  Bitmap indexed(3, 1, 3, Drawing::PixelFormat::Format8bppIndexed, memory.data());
  Drawing::ColorPalette palette = indexed.Palette();
  ASSERT_EQ(256u, palette.Entries().size());
  EXPECT_EQ(Color(), palette.Entries()[255]) << "entries start black";
  // Pixel 1 holds the index 2, so this entry decides its colour, but only once the changed palette
  // is set on the bitmap.
  palette.Entries()[2] = Color::FromArgb(40, 50, 60);
  EXPECT_EQ(Color(), indexed.GetPixel(1, 0)) << "Palette() hands out a copy";
  indexed.Palette(palette);
  EXPECT_EQ(Color::FromArgb(40, 50, 60), indexed.GetPixel(1, 0));
  // An indexed bitmap takes a palette of exactly 256 entries, one for each value of a byte. A
  // 24-bit bitmap takes none at all.
  EXPECT_THROW(indexed.Palette(Drawing::ColorPalette(255)), Runtime::ArgumentException);
  EXPECT_THROW(rgb24.Palette(palette), Runtime::ArgumentException);
  EXPECT_THROW(Color::FromArgb(256, 0, 0), Runtime::ArgumentException);
  EXPECT_THROW(Color::FromArgb(0, -1, 0), Runtime::ArgumentException);
}

TEST(DrawingBitmap, ADetachedBitmapNeverReachesItsMemory) {
  std::vector<uint8_t> memory(8, 5);
  auto owner = std::make_shared<int>(1);
  Bitmap bitmap(2, 2, 4, Drawing::PixelFormat::Format8bppIndexed, memory.data(), owner);
  // One reference belongs to the test and one to the bitmap. Detaching gives the second one back,
  // which brings the count to 1.
  EXPECT_EQ(2, owner.use_count()) << "the bitmap keeps the owner of its memory";
  EXPECT_TRUE(bitmap.IsAttached());
  bitmap.Detach();
  EXPECT_FALSE(bitmap.IsAttached());
  EXPECT_EQ(1, owner.use_count());
  EXPECT_THROW(bitmap.Scan0(), Runtime::InvalidOperationException);
  EXPECT_THROW(bitmap.GetPixel(0, 0), Runtime::InvalidOperationException);
  EXPECT_EQ(2, bitmap.Width()) << "size and palette stay readable";
  EXPECT_EQ(256u, bitmap.Palette().Entries().size());
}

TEST(MediaBitmaps, BitmapSourceKeepsACopyAndCopiesItOut) {
  std::vector<uint8_t> pixels = {1, 2, 3, 0, 4, 5, 6, 0};  // 3 x 2 Gray8, stride 4
  // The buffer size of 7 is the smallest that works: a full stride of 4 for the first row and 3
  // pixels for the last, whose padding is not needed.
  const auto source = Media::BitmapSource::Create(3, 2, 96, 72, Media::PixelFormats::Gray8, pixels.data(), 7, 4);
  // Changed after the copy was made, so a 9 in the output would mean that the source still reads
  // the caller's array.
  pixels[0] = 9;
  // One byte of offset, a full stride of 5 for the first row and 3 pixels for the last. The 0xEE
  // bytes that remain at 0, 4 and 5 show that offset and padding are not written.
  std::vector<uint8_t> out(1 + 5 + 3, 0xEE);
  source->CopyPixels(out, 5, 1);
  EXPECT_EQ(std::vector<uint8_t>({0xEE, 1, 2, 3, 0xEE, 0xEE, 4, 5, 6}), out) << "the copy, row by row at the stride";
  EXPECT_EQ(96, source->DpiX());
  EXPECT_EQ(72, source->DpiY());
  EXPECT_EQ(Media::PixelFormat::Gray8, source->Format());

  struct Case {
    const char* name;
    std::function<void()> call;
  };
  // The limits follow from the sizes: Create needs 4 + 3 = 7 bytes here and gets 6, and two Bgr24
  // pixels need a stride of 6 and get 5.
  const Case refused[] = {
      {"buffer short of the last row",
       [&] { Media::BitmapSource::Create(3, 2, 96, 96, Media::PixelFormats::Gray8, pixels.data(), 6, 4); }},
      {"stride short of a row",
       [&] { Media::BitmapSource::Create(2, 2, 96, 96, Media::PixelFormats::Bgr24, pixels.data(), 8, 5); }},
      {"no buffer", [&] { Media::BitmapSource::Create(1, 1, 96, 96, Media::PixelFormats::Gray8, nullptr, 1, 1); }},
      {"no rows", [&] { Media::BitmapSource::Create(1, 0, 96, 96, Media::PixelFormats::Gray8, pixels.data(), 8, 1); }},
      {"a row past 2^31 bytes",
       [&] {
         // 2^29 pixels of 4 bytes make 2^31 bytes, one more than a signed 32-bit number can hold.
         // The claimed sizes are far larger than the real array, so the refusal must come before
         // any byte is read.
         Media::BitmapSource::Create(1 << 29, 1, 96, 96, Media::PixelFormats::Bgr32, pixels.data(), INT32_MAX,
                                     INT32_MAX);
       }},
      {"a back buffer row past 2^31 bytes", [] { WriteableBitmap(1 << 29, 1, 96, 96, Media::PixelFormats::Bgr32); }},
      {"array short of the last row",
       [&] {
         // With a stride of 5 the copy needs 5 + 3 = 8 bytes, one more than this array has.
         std::vector<uint8_t> small(7);
         source->CopyPixels(small, 5, 0);
       }},
      {"copy stride short of a row",
       [&] {
         std::vector<uint8_t> big(64);
         source->CopyPixels(big, 2, 0);
       }},
  };
  for (const Case& c : refused) EXPECT_THROW(c.call(), Runtime::ArgumentException) << c.name;
}

TEST(MediaBitmaps, BackBufferRowsAlignToFourBytes) {
  struct Case {
    Media::PixelFormat format;
    int32_t width;
    int32_t stride;
  };
  // The stride is the row's byte count rounded up to a multiple of four: five Bgr24 pixels take 15
  // bytes and get 16, while three Bgr32 pixels take 12 and need no padding.
  const Case cases[] = {
      {Media::PixelFormats::Gray8, 1, 4}, {Media::PixelFormats::Gray8, 4, 4},  {Media::PixelFormats::Gray8, 6, 8},
      {Media::PixelFormats::Bgr24, 1, 4}, {Media::PixelFormats::Bgr24, 5, 16}, {Media::PixelFormats::Bgr32, 3, 12},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.stride, WriteableBitmap(c.width, 2, 96, 96, c.format).BackBufferStride())
        << static_cast<int>(c.format) << " x " << c.width;
  }
  EXPECT_THROW(WriteableBitmap(0, 2, 96, 96, Media::PixelFormats::Gray8), Runtime::ArgumentException);
}

TEST(MediaBitmaps, WriteableBitmapShowsTheDirtyAreaAfterTheLastUnlock) {
  WriteableBitmap bitmap(3, 2, 96, 96, Media::PixelFormats::Gray8);  // back buffer stride 4
  // Copies the shown image, not the back buffer, without padding: the stride of 3 equals the row,
  // so six bytes hold both rows.
  const auto shown = [&] {
    std::vector<uint8_t> out(6);
    bitmap.CopyPixels(out, 3, 0);
    return out;
  };
  EXPECT_THROW(bitmap.AddDirtyRect(Int32Rect(0, 0, 1, 1)), Runtime::InvalidOperationException) << "not locked";
  EXPECT_THROW(bitmap.Unlock(), Runtime::InvalidOperationException);

  // Locked twice on purpose of the nesting check: each Lock needs its own Unlock.
  bitmap.Lock();
  bitmap.Lock();
  auto* back = static_cast<uint8_t*>(bitmap.BackBuffer());
  // Fills all eight bytes, so the rows hold 10, 11, 12 and 14, 15, 16. The values 13 and 17 fall
  // into the padding and must not show up.
  for (int i = 0; i < 8; ++i) back[i] = static_cast<uint8_t>(10 + i);
  // Starts at column 2 and is 2 wide, so it would reach column 3 of a bitmap with columns 0 to 2.
  EXPECT_THROW(bitmap.AddDirtyRect(Int32Rect(2, 0, 2, 1)), Runtime::ArgumentException) << "leaves the bitmap";
  EXPECT_THROW(bitmap.AddDirtyRect(Int32Rect(-1, 0, 1, 1)), Runtime::ArgumentException);
  bitmap.AddDirtyRect(Int32Rect(1, 0, 1, 1));
  bitmap.AddDirtyRect(Int32Rect(2, 1, 1, 1));
  bitmap.Unlock();
  EXPECT_EQ(std::vector<uint8_t>(6, 0), shown()) << "locks nest: nothing shows before the last unlock";
  bitmap.Unlock();
  // The bounding box of the two rectangles, columns 1 and 2 of both rows.
  EXPECT_EQ(std::vector<uint8_t>({0, 11, 12, 0, 15, 16}), shown());

  bitmap.Lock();
  // Uses the pointer from the first lock, so the back buffer must stay at the same address between
  // locks.
  back[0] = 99;
  bitmap.AddDirtyRect(Int32Rect(0, 0, 0, 0));
  bitmap.Unlock();
  EXPECT_EQ(0, shown()[0]) << "an empty rectangle marks nothing";
}
