// The bitmap views of ManagedImage: which images have them, in which layout,
// when they are rebuilt, and that a view never reaches memory its image let go.

#include <Kestravon/Image.h>
#include <KestravonNET/ManagedImage.h>

#include "ImageFields.h"
#include "ManagedImageFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace KestravonTest;
using Drawing::Color;

namespace {

// A released source and a released destination both give this text, so the message alone does not
// tell which of the two handles was found null.
const char* const kNullImage = "Native image pointer is null.";

// An image of width x height over its own copy of a ramp.
struct Fixture {
  // Members are built in declaration order, so the buffer is filled before its address goes to the
  // image. The size is computed in size_t, not in 32 bits; 6 x 3 at 3 bytes per pixel gives 54
  // bytes.
  Fixture(PixelFormatEnums format, uint32_t width, uint32_t height, size_t bytesPerPixel)
      : pixels(Ramp(size_t{width} * height * bytesPerPixel, 3, 5)),
        image(std::make_shared<ManagedImage>(width, height, 0, 0, format, pixels.data())) {}
  // The image refers to this buffer and makes no copy, which the Scan0 check below relies on. It
  // must stay declared before image, so that it is destroyed after it, and must not be resized
  // while the image is in use.
  std::vector<uint8_t> pixels;
  std::shared_ptr<ManagedImage> image;
};

// Rows of the bitmap as they show through a presentation-framework view.
std::vector<uint8_t> Shown(const Media::BitmapSource& view) {
  // Asks for tightly packed rows, so any padding in the view's own rows is dropped: five Bgr24
  // pixels come out as 15 bytes a row, even where the view keeps 16. The result can then be
  // compared directly with packed image memory.
  const int32_t rowBytes = view.PixelWidth() * (Media::BitsPerPixel(view.Format()) / 8);
  std::vector<uint8_t> out(size_t(rowBytes) * view.PixelHeight());
  view.CopyPixels(out, rowBytes, 0);
  return out;
}

}  // namespace

TEST(ManagedImageViews, TheDrawingBitmapSharesThePixelsInTheLayoutOfTheFormat) {
  struct Case {
    PixelFormatEnums format;
    size_t bytesPerPixel;
    bool hasView;
    // Left value-initialised in the rows without a view; the loop moves on to the next case before
    // it would be compared.
    Drawing::PixelFormat layout;
  };
  const Case cases[] = {
      {PixelFormatEnums::Mono8, 1, true, Drawing::PixelFormat::Format8bppIndexed},
      {PixelFormatEnums::Raw8, 1, true, Drawing::PixelFormat::Format8bppIndexed},
      {PixelFormatEnums::BGR8, 3, true, Drawing::PixelFormat::Format24bppRgb},
      {PixelFormatEnums::BGRa8, 4, true, Drawing::PixelFormat::Format32bppRgb},
      {PixelFormatEnums::Mono16, 2, false, {}},
      {PixelFormatEnums::RGB8, 3, false, {}},
      {PixelFormatEnums::BayerRG8, 1, false, {}},
      {PixelFormatEnums::Polarized8, 1, false, {}},
  };
  for (const Case& c : cases) {
    Fixture f(c.format, 6, 3, c.bytesPerPixel);
    const auto bitmap = f.image->bitmap();
    const int format = static_cast<int>(c.format);
    // Has to be an ASSERT, because the checks after it dereference the bitmap whenever the case
    // says there is one.
    ASSERT_EQ(c.hasView, bitmap != nullptr) << format;
    EXPECT_EQ(nullptr, f.image->bitmapsource()) << format << ": built only by a conversion into the image";
    EXPECT_EQ(nullptr, f.image->writeableBitmap()) << format;
    if (!c.hasView) continue;
    EXPECT_EQ(c.layout, bitmap->PixelFormat()) << format;
    EXPECT_EQ(6, bitmap->Width()) << format;
    EXPECT_EQ(3, bitmap->Height()) << format;
    EXPECT_EQ(static_cast<int32_t>(f.image->Stride()), bitmap->Stride()) << format;
    EXPECT_EQ(f.pixels.data(), bitmap->Scan0()) << format << ": no copy";
    // Address of the last pixel, column 5 of row 2. For BGR8 that is 36 + 15 = 51, the start of
    // the final three bytes of the 54-byte buffer, so a wrong stride or pixel size would read a
    // different place.
    const uint8_t* last = f.pixels.data() + 2 * 6 * c.bytesPerPixel + 5 * c.bytesPerPixel;
    // One-byte formats go through the grey palette, so the byte stands for all three channels. The
    // others store blue first, so red comes from last[2]; the fourth byte of BGRa8 takes no part,
    // as its layout is Format32bppRgb.
    const Color expected =
        c.bytesPerPixel == 1 ? Color::FromArgb(last[0], last[0], last[0]) : Color::FromArgb(last[2], last[1], last[0]);
    EXPECT_EQ(expected, bitmap->GetPixel(5, 2)) << format;
  }
  EXPECT_EQ(nullptr, ManagedImage().bitmap()) << "an empty image has no view";
  EXPECT_EQ(nullptr, ManagedImage(0, 0, 0, 0, PixelFormatEnums::Mono8, nullptr).bitmap()) << "nor one without pixels";
}

TEST(ManagedImageViews, TheGreyPaletteRunsFromBlackToWhite) {
  for (PixelFormatEnums format : {PixelFormatEnums::Mono8, PixelFormatEnums::Raw8}) {
    Fixture f(format, 4, 2, 1);
    const std::vector<Color> entries = f.image->bitmap()->Palette().Entries();
    ASSERT_EQ(256u, entries.size());
    EXPECT_EQ(Color::FromArgb(0, 0, 0), entries[0]);
    EXPECT_EQ(Color::FromArgb(255, 255, 255), entries[255]);
    // An entry from the middle also catches a palette whose ends are right but whose steps between
    // them are not: index 128 must give grey 128.
    EXPECT_EQ(Color::FromArgb(128, 128, 128), entries[128]);
  }
}

TEST(ManagedImageViews, ImagesFromNativeHandlesAndConversionsHaveTheirView) {
  Kestravon::ImagePtr native = Kestravon::Image::Create(5, 2, 0, 0, Kestravon::PixelFormatEnums::BGRa8);
  // Built from a native handle that this test goes on holding, so the address from GetData can be
  // compared with the view's first byte.
  ManagedImage fromCamera(native);
  ASSERT_NE(nullptr, fromCamera.bitmap());
  EXPECT_EQ(native->GetData(), fromCamera.bitmap()->Scan0());
  // The converted image has pixels of its own, so its view is compared with its own NativeData and
  // not with the memory of the image it came from.
  const auto converted = fromCamera.Convert(PixelFormatEnums::Mono8);
  ASSERT_NE(nullptr, converted->bitmap());
  EXPECT_EQ(converted->NativeData(), converted->bitmap()->Scan0());
  EXPECT_EQ(Drawing::PixelFormat::Format8bppIndexed, converted->bitmap()->PixelFormat());
  EXPECT_EQ(nullptr, fromCamera.Convert(PixelFormatEnums::RGB16)->bitmap());
  // The argument is turned into an interface pointer first, so the copy is made through
  // IManagedImage. Its view must begin at the copy's own pixels.
  const auto copy = std::make_shared<ManagedImage>(std::shared_ptr<IManagedImage>(converted));
  ASSERT_NE(nullptr, copy->bitmap());
  EXPECT_EQ(copy->NativeData(), copy->bitmap()->Scan0());
}

TEST(ManagedImageViews, ABitmapIsRebuiltWithThePixelsAndTheOldOneLetsGoOfThem) {
  Fixture f(PixelFormatEnums::Mono8, 6, 3, 1);
  // Read before the reset, so that there is a view over the old pixels to let go. Holding the
  // pointer keeps the bitmap object alive, and it can still be asked whether it is attached.
  const auto first = f.image->bitmap();
  // Size and format change together, from 6 x 3 Mono8 to 9 x 4 BGR8, so a bitmap that kept any one
  // of the old properties fails a check below.
  f.image->ResetImage(9, 4, 0, 0, PixelFormatEnums::BGR8);
  const auto second = f.image->bitmap();
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(9, second->Width());
  EXPECT_EQ(4, second->Height());
  EXPECT_EQ(Drawing::PixelFormat::Format24bppRgb, second->PixelFormat());
  EXPECT_EQ(f.image->NativeData(), second->Scan0());
  EXPECT_FALSE(first->IsAttached()) << "the old view showed memory the image no longer refers to";
  EXPECT_THROW(first->GetPixel(0, 0), Runtime::InvalidOperationException);

  auto source = std::make_shared<ManagedImage>(2, 2, 0, 0, PixelFormatEnums::Mono8, nullptr);
  // The second way to replace pixels: the view made after the reset must let go in its turn, and
  // the next one has the source's width of 2.
  f.image->DeepCopy(source);
  EXPECT_FALSE(second->IsAttached());
  EXPECT_EQ(2, f.image->bitmap()->Width());

  f.image->ResetImage(3, 3, 0, 0, PixelFormatEnums::Mono16);
  EXPECT_EQ(nullptr, f.image->bitmap()) << "a format without views";
}

TEST(ManagedImageViews, ABitmapNeverReachesMemoryAfterItsImageLetGo) {
  for (const char* end : {"Release", "Dispose", "destruction"}) {
    StreamImage stream;
    auto image = std::make_shared<ManagedImage>(stream.native);
    // Drops the test's own reference to the native image. While it was held, the buffer could stay
    // out even after the managed image had let go, and the count below would say nothing about the
    // view.
    stream.native = nullptr;
    const auto bitmap = image->bitmap();
    ASSERT_TRUE(bitmap->IsAttached()) << end;
    End(image, end);
    // After "destruction" there is no image left to ask, so the field is checked just where the
    // pointer is still set.
    if (image) {
      EXPECT_EQ(bitmap, image->bitmap()) << end << ": the view stays in its field";
    }
    // The test still holds the bitmap at this point, so a count of one shows that a living view is
    // no owner of the buffer.
    EXPECT_EQ(1, stream.givenBack) << end << ": the view does not keep the stream buffer";
    EXPECT_FALSE(bitmap->IsAttached()) << end;
    EXPECT_THROW(bitmap->Scan0(), Runtime::InvalidOperationException) << end;
  }
}

TEST(ManagedImageViews, ABitmapFirstReadAfterItsImageLetGoIsTheDetachedViewOfThatImage) {
  for (const char* end : {"Release", "Dispose"}) {
    StreamImage stream;
    auto image = std::make_shared<ManagedImage>(stream.native);
    stream.native = nullptr;
    // Width and height are read while the image still has its pixels. They are the reference for
    // the bitmap made after the end, which must still report the size of that image.
    const uint32_t width = image->Width();
    const uint32_t height = image->Height();
    End(image, end);
    EXPECT_EQ(1, stream.givenBack) << end << ": nothing held the stream buffer";
    const auto bitmap = image->bitmap();
    ASSERT_NE(nullptr, bitmap) << end;
    // A second read has to return the same object: the detached view is stored at the first read,
    // not made anew for each caller.
    EXPECT_EQ(bitmap, image->bitmap()) << end << ": made once";
    EXPECT_EQ(static_cast<int32_t>(width), bitmap->Width()) << end;
    EXPECT_EQ(static_cast<int32_t>(height), bitmap->Height()) << end;
    EXPECT_FALSE(bitmap->IsAttached()) << end;
    // The palette does not depend on pixel memory, so it can be read from a view that was never
    // attached: entry 200 is grey 200.
    EXPECT_EQ(Color::FromArgb(200, 200, 200), bitmap->Palette().Entries()[200]) << end;
  }
  Fixture f(PixelFormatEnums::Mono8, 6, 3, 1);
  // No bitmap has been read yet, so there is no old view to replace, and the first read must see
  // width 4 and not 6.
  f.image->ResetImage(4, 2, 0, 0, PixelFormatEnums::Mono8);
  EXPECT_EQ(4, f.image->bitmap()->Width()) << "a view never read is made for the pixels of now";
  EXPECT_TRUE(f.image->bitmap()->IsAttached());
}

TEST(ManagedImageViews, ABitmapLetsGoWhenAnotherObjectOfItsNativeImageReplacesThePixels) {
  struct Case {
    const char* what;
    // Receives the other object and never the one whose bitmap is checked, so that one can learn
    // of the change just through the native image they share.
    std::function<void(ManagedImage&)> replace;
  };
  const Case cases[] = {
      {"ResetImage", [](ManagedImage& other) { other.ResetImage(640, 480, 0, 0, PixelFormatEnums::Mono8); }},
      {"DeepCopy",
       [](ManagedImage& other) {
         other.DeepCopy(std::make_shared<ManagedImage>(320, 240, 0, 0, PixelFormatEnums::Mono8, nullptr));
       }},
  };
  for (const Case& c : cases) {
    auto image = std::make_shared<ManagedImage>(4, 4, 0, 0, PixelFormatEnums::Mono8, nullptr);
    // Made from the handle inside the first image, so two managed objects now refer to one native
    // image.
    ManagedImage other(*image->GetNativeImagePointer());
    const auto bitmap = image->bitmap();
    // While attached, the last corner of the 4 x 4 image reads as Color(). The same read must
    // throw once the pixels have been replaced, which shows that the exception comes from the
    // replacement and not from the coordinates.
    EXPECT_EQ(Color(), bitmap->GetPixel(3, 3)) << c.what;
    c.replace(other);
    EXPECT_FALSE(bitmap->IsAttached()) << c.what << ": the memory it showed is gone";
    EXPECT_THROW(bitmap->GetPixel(3, 3), Runtime::InvalidOperationException) << c.what;

    // The same replacement with no bitmap read beforehand. The first read then still gives a view,
    // but a detached one, although the shared native image has new pixels by then.
    auto unread = std::make_shared<ManagedImage>(4, 4, 0, 0, PixelFormatEnums::Mono8, nullptr);
    ManagedImage unreadOther(*unread->GetNativeImagePointer());
    c.replace(unreadOther);
    EXPECT_FALSE(unread->bitmap()->IsAttached()) << c.what << ": nor does a view first read afterwards";
  }
  // Pixels changed in place keep the view.
  Fixture f(PixelFormatEnums::Mono8, 6, 3, 1);
  // Writes through the image's pointer and reads back through the view: byte 200 selects palette
  // entry 200, which is grey 200.
  static_cast<uint8_t*>(f.image->NativeData())[0] = 200;
  EXPECT_EQ(Color::FromArgb(200, 200, 200), f.image->bitmap()->GetPixel(0, 0));
}

TEST(ManagedImageViews, ConvertToBitmapSourceMakesTheDestinationTheConvertedImage) {
  struct Case {
    PixelFormatEnums format;
    bool hasView;
    Media::PixelFormat layout;
    size_t bytesPerPixel;
  };
  const Case cases[] = {
      {PixelFormatEnums::Mono8, true, Media::PixelFormats::Gray8, 1},
      {PixelFormatEnums::BGR8, true, Media::PixelFormats::Bgr24, 3},
      {PixelFormatEnums::BGRa8, true, Media::PixelFormats::Bgr32, 4},
      {PixelFormatEnums::RGB8, false, {}, 3},
      {PixelFormatEnums::Mono16, false, {}, 2},
  };
  Fixture f(PixelFormatEnums::BayerGB8, 6, 4, 1);
  for (const Case& c : cases) {
    // Starts as 1 x 1 Mono8, unlike the 6 x 4 result, so size, pixels and views all have to come
    // from the conversion.
    auto destination = std::make_shared<ManagedImage>(1, 1, 0, 0, PixelFormatEnums::Mono8, nullptr);
    // Taken before the conversion, which replaces the native pixels but must leave this as it was.
    const auto snapshot = destination->ManagedData();
    f.image->ConvertToBitmapSource(c.format, destination, ColorProcessingAlgorithm::NEAREST_NEIGHBOR);
    const int format = static_cast<int>(c.format);
    // The reference result comes straight from the native library with the same format and
    // algorithm, so the bytes are compared without trusting the managed path.
    Kestravon::ImagePtr expected = (*f.image->GetNativeImagePointer())
                                       ->Convert(static_cast<Kestravon::PixelFormatEnums>(c.format),
                                                 Kestravon::ColorProcessingAlgorithm::NEAREST_NEIGHBOR);
    EXPECT_EQ(c.format, destination->PixelFormat()) << format;
    EXPECT_EQ(ColorProcessingAlgorithm::NEAREST_NEIGHBOR, destination->GetColorProcessing()) << format;
    // Sizes must agree before the memcmp below, which reads that many bytes from both images.
    ASSERT_EQ(expected->GetImageSize(), destination->ImageSize()) << format;
    EXPECT_EQ(0, std::memcmp(expected->GetData(), destination->NativeData(), expected->GetImageSize())) << format;
    EXPECT_EQ(snapshot, destination->ManagedData()) << format << ": the destination's snapshot stays";
    EXPECT_EQ(c.hasView, destination->bitmap() != nullptr) << format << ": its drawing bitmap is rebuilt";
    EXPECT_EQ(nullptr, destination->writeableBitmap()) << format;
    const auto view = destination->bitmapsource();
    ASSERT_EQ(c.hasView, view != nullptr) << format;
    if (!c.hasView) continue;
    EXPECT_EQ(c.layout, view->Format()) << format;
    EXPECT_EQ(6, view->PixelWidth()) << format;
    EXPECT_EQ(4, view->PixelHeight()) << format;
    EXPECT_EQ(96, view->DpiX()) << format;
    EXPECT_EQ(96, view->DpiY()) << format;
    const auto* p = static_cast<const uint8_t*>(destination->NativeData());
    // Compares 6 x 4 packed pixels, 72 bytes for Bgr24, with what the view shows.
    EXPECT_EQ(std::vector<uint8_t>(p, p + 6 * 4 * c.bytesPerPixel), Shown(*view)) << format;
  }
  // The default algorithm passes as DEFAULT: the result records the process default.
  auto destination = std::make_shared<ManagedImage>();
  // An image made without arguments is accepted as a destination, unlike a released one.
  f.image->ConvertToBitmapSource(PixelFormatEnums::BGR8, destination);
  EXPECT_EQ(ManagedImage::GetDefaultColorProcessing(), destination->GetColorProcessing());
  f.image->ConvertToWriteAbleBitmap(PixelFormatEnums::BGR8, destination);
  EXPECT_EQ(ManagedImage::GetDefaultColorProcessing(), destination->GetColorProcessing());
}

TEST(ManagedImageViews, AWriteableBitmapHoldsTheRowsAlignedWhateverTheWidth) {
  struct Case {
    PixelFormatEnums source;
    PixelFormatEnums format;
    uint32_t width;
    size_t bytesPerPixel;
    // Row bytes rounded up to a multiple of four: 7 Mono8 pixels take 8 bytes, 5 BGR8 pixels take
    // 15 and get 16, and 3 BGRa8 pixels take 12 and stay at 12.
    int32_t backBufferStride;
  };
  const Case cases[] = {
      {.source = PixelFormatEnums::Mono8,
       .format = PixelFormatEnums::Mono8,
       .width = 6,
       .bytesPerPixel = 1,
       .backBufferStride = 8},
      {.source = PixelFormatEnums::Mono8,
       .format = PixelFormatEnums::Mono8,
       .width = 7,
       .bytesPerPixel = 1,
       .backBufferStride = 8},
      {.source = PixelFormatEnums::Mono8,
       .format = PixelFormatEnums::Mono8,
       .width = 8,
       .bytesPerPixel = 1,
       .backBufferStride = 8},
      {.source = PixelFormatEnums::BGR8,
       .format = PixelFormatEnums::BGR8,
       .width = 5,
       .bytesPerPixel = 3,
       .backBufferStride = 16},
      {.source = PixelFormatEnums::BGR8,
       .format = PixelFormatEnums::BGRa8,
       .width = 3,
       .bytesPerPixel = 4,
       .backBufferStride = 12},
  };
  for (const Case& c : cases) {
    // The ramp is sized for the source format, not the target: in the last case three-byte BGR8
    // pixels are converted to four-byte ones.
    Fixture f(c.source, c.width, 3, c.source == PixelFormatEnums::Mono8 ? 1 : 3);
    auto destination = std::make_shared<ManagedImage>();
    f.image->ConvertToWriteAbleBitmap(c.format, destination);
    const auto view = destination->writeableBitmap();
    ASSERT_NE(nullptr, view) << c.width;
    // The two conversions fill separate views; this one must not leave a bitmap source behind.
    EXPECT_EQ(nullptr, destination->bitmapsource()) << c.width;
    EXPECT_EQ(c.backBufferStride, view->BackBufferStride()) << c.width;
    // Each shown row is the image's row: not sheared by the longer back-buffer rows.
    const auto* p = static_cast<const uint8_t*>(destination->NativeData());
    EXPECT_EQ(std::vector<uint8_t>(p, p + c.width * 3 * c.bytesPerPixel), Shown(*view)) << c.width;
    const auto* back = static_cast<const uint8_t*>(view->BackBuffer());
    // Row 2 tells the two strides apart: with five BGR8 pixels it starts at byte 32 of the back
    // buffer but at byte 30 of the packed image. Just the 15 pixel bytes are compared, as the
    // padding byte belongs to no pixel.
    EXPECT_EQ(0, std::memcmp(back + 2 * c.backBufferStride, p + 2 * destination->Stride(), c.width * c.bytesPerPixel))
        << c.width;
  }
}

TEST(ManagedImageViews, ConvertingIntoADestinationChecksThisImageThenTheDestination) {
  Fixture f(PixelFormatEnums::Mono8, 4, 2, 1);
  // All four overloads go through the same checks, and the name in each pair tells which of them
  // failed.
  const std::vector<std::pair<const char*, std::function<void(ManagedImage&, std::shared_ptr<IManagedImage>)>>>
      operations = {
          {"ConvertToBitmapSource",
           [](ManagedImage& i, std::shared_ptr<IManagedImage> d) {
             i.ConvertToBitmapSource(PixelFormatEnums::Mono8, d);
           }},
          {"ConvertToBitmapSource with algorithm",
           [](ManagedImage& i, std::shared_ptr<IManagedImage> d) {
             i.ConvertToBitmapSource(PixelFormatEnums::Mono8, d, ColorProcessingAlgorithm::HQ_LINEAR);
           }},
          {"ConvertToWriteAbleBitmap",
           [](ManagedImage& i, std::shared_ptr<IManagedImage> d) {
             i.ConvertToWriteAbleBitmap(PixelFormatEnums::Mono8, d);
           }},
          {"ConvertToWriteAbleBitmap with algorithm",
           [](ManagedImage& i, std::shared_ptr<IManagedImage> d) {
             i.ConvertToWriteAbleBitmap(PixelFormatEnums::Mono8, d, ColorProcessingAlgorithm::HQ_LINEAR);
           }},
      };
  auto released = std::make_shared<ManagedImage>();
  released->Release();
  for (const auto& [name, convert] : operations) {
    EXPECT_EQ("Destination image is null.",
              MessageOf<Runtime::NullReferenceException>([&] { convert(*f.image, nullptr); }))
        << name;
    // Both faults are present at once, a released source and a null destination, so the text shows
    // which test comes first.
    EXPECT_EQ(kNullImage, MessageOf<Runtime::NullReferenceException>([&] { convert(*released, nullptr); }))
        << name << ": this image's handle is tested first";
    // Another implementation of the interface gets past the null test but cannot be cast to the
    // managed image type.
    EXPECT_THROW(convert(*f.image, std::make_shared<ForeignImage>()), Runtime::InvalidCastException) << name;
    EXPECT_EQ(kNullImage, MessageOf<Runtime::NullReferenceException>([&] { convert(*f.image, released); }))
        << name << ": a released destination";
  }

  // A native failure leaves the destination with what it had.
  auto destination = std::make_shared<ManagedImage>();
  // Gives the destination a converted image, and the pointers are then recorded for comparison.
  // The drawing bitmap has to be read here too, so that its attachment can be checked after the
  // failure.
  f.image->ConvertToBitmapSource(PixelFormatEnums::Mono8, destination);
  f.image->ConvertToWriteAbleBitmap(PixelFormatEnums::Mono8, destination);
  const auto bitmap = destination->bitmap();
  const auto source = destination->bitmapsource();
  const auto writeable = destination->writeableBitmap();
  const void* pixels = destination->NativeData();
  // The native conversion refuses this target format. Pointers are compared afterwards, so even a
  // rebuild with equal contents would show: the destination may be changed just after the
  // conversion has succeeded.
  EXPECT_EQ(Error::KESTRAVON_ERR_IM_NOT_SUPPORTED,
            CodeOf([&] { f.image->ConvertToBitmapSource(PixelFormatEnums::Coord3D_C8, destination); }));
  EXPECT_EQ(pixels, destination->NativeData());
  EXPECT_EQ(bitmap, destination->bitmap());
  EXPECT_TRUE(bitmap->IsAttached());
  EXPECT_EQ(source, destination->bitmapsource());
  EXPECT_EQ(writeable, destination->writeableBitmap());
}
