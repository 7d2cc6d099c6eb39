/*
 * Exercises ManagedImage as a thin object over a native image handle. Getters and operations go
 * through that handle, while the managed copy of the pixels is kept apart and can outlive it.
 * Release and Dispose both end the handle, but only Release gives a stream's buffer back while
 * others still hold the image. The tests compare results with direct native calls, and tell
 * failures apart by error code or exact message, which shows which check fired.
 */
#include <Kestravon/Image.h>
#include <KestravonNET/ManagedImage.h>

#include "ImageFields.h"
#include "ManagedImageFixture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace KestravonTest;

namespace {

// Adding n to this gives a 64-bit number whose low 32 bits are n, so a getter that narrows returns
// n and one that does not returns the whole sum.
constexpr uint64_t k2To32 = uint64_t{1} << 32;
// Two messages for one exception type. Operations without a handle give the first; property
// getters such as Width, and null image arguments, give the second. Comparing the text shows which
// path was taken.
const char* const kNullImage = "Native image pointer is null.";
const char* const kNullReference = "Object reference not set to an instance of an object.";

// A Mono8 image of 6 x 4 over a ramp that the test owns.
struct Mono8Image {
  // Declared before the image, whose initialiser takes this vector's address. It holds 6 * 4 = 24
  // bytes, and its first values are 10, 11, 12 and 13, which the snapshot test relies on.
  std::vector<uint8_t> pixels = Ramp(24, 10);
  std::shared_ptr<ManagedImage> image =
      std::make_shared<ManagedImage>(6, 4, 0, 0, PixelFormatEnums::Mono8, pixels.data());
};

// Every operation that needs the handle, by name.
std::vector<std::pair<const char*, std::function<void(ManagedImage&)>>> HandleOperations() {
  // Captured by value in the DeepCopy entry, so the source lives as long as the list and is a
  // valid image. The missing handle of the target is then the one reason to fail.
  auto other = std::make_shared<ManagedImage>();
  return {
      {"Convert", [](ManagedImage& i) { i.Convert(PixelFormatEnums::Mono16); }},
      {"Convert with algorithm",
       [](ManagedImage& i) { i.Convert(PixelFormatEnums::Mono16, ColorProcessingAlgorithm::EDGE_SENSING); }},
      {"ExtractPolarization",
       [](ManagedImage& i) {
         // A Mono8 image with a handle is refused with a native error code, as a later test shows.
         // Getting the handle message instead proves that the handle is tested first.
         i.ExtractPolarization(PolarizationAlgorithm::DOLP_GRAYSCALE, PolarizationResolution::FULL_RESOLUTION);
       }},
      {"Save", [](ManagedImage& i) { i.Save("never.png"); }},
      {"Save with format", [](ManagedImage& i) { i.Save("never.png", ImageFileFormat::Png); }},
      {"Save with options", [](ManagedImage& i) { i.Save("never.png", std::make_shared<PngOption>()); }},
      {"DeepCopy", [other](ManagedImage& i) { i.DeepCopy(other); }},
      {"ResetImage", [](ManagedImage& i) { i.ResetImage(2, 2, 0, 0, PixelFormatEnums::Mono8); }},
      {"ResetImage with data", [](ManagedImage& i) { i.ResetImage(2, 2, 0, 0, PixelFormatEnums::Mono8, nullptr); }},
      {"GetColorProcessing", [](ManagedImage& i) { i.GetColorProcessing(); }},
      {"GetBufferSize", [](ManagedImage& i) { i.GetBufferSize(); }},
      {"CalculateStatistics",
       [](ManagedImage& i) { i.CalculateStatistics(std::make_shared<ManagedImageStatistics>()); }},
  };
}

}  // namespace

// Gives the native image values beyond 32 bits and reads them through the managed getters.
TEST(ManagedImage, SizesDeclared32BitKeepTheirLow32BitsAndTheOthersPassWhole) {
  // This test sets the offsets at creation and the other values through ImageFields below. OffsetX
  // must come back as 3 and OffsetY as 4.
  Kestravon::ImagePtr native =
      Kestravon::Image::Create(8, 4, k2To32 + 3, k2To32 + 4, Kestravon::PixelFormatEnums::Mono8);
  ImageFields fields;
  // Each number gets its own addend, so a getter that reads the wrong field returns a wrong value
  // and cannot pass by chance.
  fields.width = k2To32 + 5;
  fields.height = k2To32 + 6;
  fields.stride = k2To32 + 7;
  fields.xPadding = k2To32 + 8;
  fields.yPadding = k2To32 + 9;
  fields.payloadType = k2To32 + 10;
  fields.validPayloadSize = k2To32 + 11;
  fields.bufferSize = k2To32 + 12;
  fields.imageSize = k2To32 + 13;
  fields.frameId = k2To32 + 14;
  fields.timestamp = k2To32 + 15;
  fields.chunkLayoutId = k2To32 + 16;
  fields.tlPixelFormat = k2To32 + 17;
  fields.tlPayloadType = Kestravon::PayloadTypeInfoIDs::PAYLOAD_TYPE_EXTENDED_CHUNK;
  fields.incomplete = true;
  fields.status = Kestravon::ImageStatus::IMAGE_MISSING_TRAILER;
  // Its address is all that counts: PrivateData must hand back the same pointer.
  int marker = 0;
  fields.privateData = &marker;
  // Read before the fields are overwritten: they describe the pixels.
  ManagedImage image(native);
  // The managed image was built over this same native image, so its getters have to show the new
  // values, such as a width of 5 and not the 8 given at creation.
  Overwrite(native, fields);

  struct Case {
    const char* name;
    // Held as 64 bits so that nothing is cut off by the table itself. A Width that was not
    // narrowed would show up as 4294967301 instead of 5.
    uint64_t value;
    uint64_t expected;
  };
  // Sizes, offsets and padding expect the bare addend. FrameID, TimeStamp, ChunkLayoutID and
  // TLPixelFormat expect the full number, for example 4294967310 for the frame. DataSize and
  // GetBufferSize are two ways to the same buffer size.
  const Case cases[] = {
      {"Width", image.Width(), 5},
      {"Height", image.Height(), 6},
      {"Stride", image.Stride(), 7},
      {"OffsetX", image.OffsetX(), 3},
      {"OffsetY", image.OffsetY(), 4},
      {"XPadding", image.XPadding(), 8},
      {"YPadding", image.YPadding(), 9},
      {"PayloadType", image.PayloadType(), 10},
      {"ValidPayloadSize", image.ValidPayloadSize(), 11},
      {"DataSize", image.DataSize(), 12},
      {"GetBufferSize", image.GetBufferSize(), 12},
      {"ImageSize", image.ImageSize(), 13},
      {"FrameID", image.FrameID(), k2To32 + 14},
      {"TimeStamp", image.TimeStamp(), k2To32 + 15},
      {"ChunkLayoutID", image.ChunkLayoutID(), k2To32 + 16},
      {"TLPixelFormat", image.TLPixelFormat(), k2To32 + 17},
      {"TLPayloadType", image.TLPayloadType(), 1001},
      {"ID", image.ID(), native->GetID()},
      {"BitsPerPixel", image.BitsPerPixel(), 8},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, c.value) << c.name;
  EXPECT_TRUE(image.IsIncomplete());
  EXPECT_EQ(ImageStatus::IMAGE_MISSING_TRAILER, image.ImageStatus());
  EXPECT_EQ(&marker, image.PrivateData());
  EXPECT_EQ(PixelFormatEnums::Mono8, image.PixelFormat());
  EXPECT_EQ("Mono8", image.PixelFormatName());
  // Pointers are compared, not contents: the getters expose the native memory itself.
  EXPECT_EQ(native->GetData(), image.NativeData());
  EXPECT_EQ(reinterpret_cast<intptr_t>(native->GetData()), image.DataPtr());
}

// Runs Release and Dispose alone and in pairs on an image whose native handle is also held by the
// test. The first step decides the outcome, because it drops the handle and leaves the second with
// nothing to act on.
TEST(ManagedImage, ReleaseGivesTheStreamBufferBackAndDisposeOnlyDropsTheHandleInEveryOrder) {
  struct Case {
    std::vector<const char*> steps;
    // 1 when the first step is Release, 0 when it is Dispose.
    int givenBackWhileTheStreamHoldsIt;  // the test keeps a native handle, as a stream does
  };
  const Case cases[] = {
      {{"Release"}, 1},
      {{"Dispose"}, 0},
      {{"Release", "Release"}, 1},
      {{"Release", "Dispose"}, 1},
      {{"Dispose", "Release"}, 0},
      {{"Dispose", "Dispose"}, 0},
  };
  for (const Case& c : cases) {
    const std::string name = c.steps.size() == 1 ? c.steps[0] : std::string(c.steps[0]) + ", " + c.steps[1];
    // A new stream image for each case, so the count starts from 0.
    StreamImage stream;
    auto image = std::make_shared<ManagedImage>(stream.native);
    EXPECT_TRUE(image->IsInUse()) << name;
    for (const char* step : c.steps) End(image, step);
    EXPECT_EQ(nullptr, image->GetNativeImagePointer()) << name;
    EXPECT_EQ(c.givenBackWhileTheStreamHoldsIt, stream.givenBack) << name;
    // Both ways of ending the image leave the same state: an operation reports the missing image,
    // a property the missing object.
    EXPECT_EQ(kNullImage, MessageOf<Runtime::NullReferenceException>([&] { image->GetBufferSize(); })) << name;
    EXPECT_EQ(kNullReference, MessageOf<Runtime::NullReferenceException>([&] { image->Width(); })) << name;
    image = nullptr;
    EXPECT_EQ(c.givenBackWhileTheStreamHoldsIt, stream.givenBack) << name << ": destroying the object changes nothing";
    // Drops the last handle. After Dispose the count now goes from 0 to 1; after Release it must
    // stay at 1, or the buffer would have been returned twice.
    stream.native = nullptr;
    EXPECT_EQ(1, stream.givenBack) << name << ": the buffer goes back exactly once";
  }
}

TEST(ManagedImage, TheDestructorDropsItsHandle) {
  StreamImage stream;
  auto image = std::make_shared<ManagedImage>(stream.native);
  // The test's own handle has to go first. Otherwise it would keep the buffer in use, and
  // destroying the image would change nothing.
  stream.native = nullptr;
  EXPECT_EQ(0, stream.givenBack);
  image = nullptr;
  EXPECT_EQ(1, stream.givenBack) << "the object held the last handle";
}

// Pairs both ways of ending an image with every listed operation, so a new operation that needs
// the handle should be added to HandleOperations.
TEST(ManagedImage, OperationsWithoutTheHandleFailBeforeAnyNativeCall) {
  for (const char* end : {"Release", "Dispose"}) {
    for (const auto& [name, operation] : HandleOperations()) {
      // Ending an image cannot be undone, so each run needs a new one.
      Mono8Image fixture;
      End(fixture.image, end);
      EXPECT_EQ(kNullImage, MessageOf<Runtime::NullReferenceException>([&] { operation(*fixture.image); }))
          << name << " after " << end;
    }
  }
  // The constructor refuses an empty handle with the same message, so such an image does not come
  // into being.
  EXPECT_EQ(kNullImage, MessageOf<Runtime::NullReferenceException>([] { ManagedImage image{Kestravon::ImagePtr()}; }))
      << "an empty native handle";
}

// After each failure the width and the pixel address are checked again. This matters most for
// ResetImage, which must refuse the width of 70000 before it gives up the old pixels.
TEST(ManagedImage, NativeFailuresArriveWithTheirCodeAndTheImageStaysAsItWas) {
  Mono8Image fixture;
  ManagedImage& image = *fixture.image;
  // The closures share one image, so damage done by one row would also show in the rows after it.
  const struct {
    const char* name;
    std::function<void()> operation;
    Error code;
  } cases[] = {
      {"Convert to a format without a converter", [&] { image.Convert(PixelFormatEnums::Coord3D_ABC8); },
       Error::KESTRAVON_ERR_IM_NOT_SUPPORTED},
      {"ExtractPolarization of a Mono8 image",
       [&] {
         image.ExtractPolarization(PolarizationAlgorithm::DOLP_GRAYSCALE, PolarizationResolution::QUARTER_RESOLUTION);
       },
       Error::KESTRAVON_ERR_IM_NOT_SUPPORTED},
      {"ResetImage beyond the width cap", [&] { image.ResetImage(70000, 1, 0, 0, PixelFormatEnums::Mono8); },
       Error::KESTRAVON_ERR_INVALID_PARAMETER},
      {"Save without a known extension", [&] { image.Save("image.unknown"); }, Error::KESTRAVON_ERR_INVALID_PARAMETER},
      {"SetDefaultColorProcessing to no algorithm",
       [] { ManagedImage::SetDefaultColorProcessing(static_cast<ColorProcessingAlgorithm>(99)); },
       Error::KESTRAVON_ERR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.code, CodeOf(c.operation)) << c.name;
    EXPECT_EQ(6u, image.Width()) << c.name;
    EXPECT_EQ(fixture.pixels.data(), image.NativeData()) << c.name;
  }
}

// Follows the image's memory by address: first the caller's vector, then another vector, then
// memory allocated by the image.
TEST(ManagedImage, TheDataConstructorBorrowsThePixelsAndResetImageTakesNewOnes) {
  Mono8Image fixture;
  ManagedImage& image = *fixture.image;
  EXPECT_EQ(fixture.pixels.data(), image.NativeData()) << "no copy";
  EXPECT_EQ(24u, image.DataSize());
  EXPECT_EQ(6u, image.Stride());

  // 3 x 2 pixels of 2 bytes each, as Mono16 needs, so 12 bytes. The image does not copy them, and
  // the vector has to outlive its use.
  std::vector<uint8_t> other(3 * 2 * 2);
  image.ResetImage(3, 2, 1, 2, PixelFormatEnums::Mono16, other.data());
  EXPECT_EQ(other.data(), image.NativeData());
  EXPECT_EQ(3u, image.Width());
  EXPECT_EQ(2u, image.Height());
  EXPECT_EQ(1u, image.OffsetX());
  EXPECT_EQ(2u, image.OffsetY());
  EXPECT_EQ(PixelFormatEnums::Mono16, image.PixelFormat());

  // Without a data pointer the image stops borrowing and allocates 5 * 5 = 25 bytes.
  image.ResetImage(5, 5, 0, 0, PixelFormatEnums::Mono8);
  EXPECT_NE(other.data(), image.NativeData()) << "memory of its own";
  EXPECT_EQ(25u, image.DataSize());

  ManagedImage owning(4, 2, 0, 0, PixelFormatEnums::Mono8, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(8, 0), *owning.ManagedData()) << "a null pData gives zeroed memory of its own";
}

// ManagedData copies the pixels at the first call and hands out the same shared array afterwards.
// Code that changes the pixels in another way must not expect the array to follow.
TEST(ManagedImage, TheSnapshotIsMadeOnceAndRenewedOnlyByResetImage) {
  Mono8Image fixture;
  ManagedImage& image = *fixture.image;
  const auto first = image.ManagedData();
  EXPECT_EQ(fixture.pixels, *first);
  // Writes into the borrowed buffer, and so into the native image's pixels, but not into the copy
  // made above. The first entry of the snapshot therefore stays 10.
  fixture.pixels[0] = 200;
  EXPECT_EQ(first, image.ManagedData()) << "the same array, not copied again";
  EXPECT_EQ(10, (*image.ManagedData())[0]);

  auto source = std::make_shared<ManagedImage>(6, 4, 0, 0, PixelFormatEnums::Mono8, nullptr);
  // The source was made with a null data pointer, so its pixels are zeros. The snapshot still
  // shows the old ramp after the copy.
  image.DeepCopy(source);
  EXPECT_EQ(first, image.ManagedData()) << "a deep copy keeps the snapshot";

  // The new 2 x 2 image covers the first four bytes of the same buffer. Its snapshot starts with
  // the 200 written earlier, followed by 11, 12 and 13.
  image.ResetImage(2, 2, 0, 0, PixelFormatEnums::Mono8, fixture.pixels.data());
  const auto renewed = image.ManagedData();
  EXPECT_NE(first, renewed);
  EXPECT_EQ(std::vector<uint8_t>({200, 11, 12, 13}), *renewed);
  EXPECT_EQ(fixture.pixels.size(), first->size()) << "the old snapshot stays whole for whoever holds it";

  image.Release();
  // Reading the snapshot needs no handle once it has been made, unlike the operations that fail
  // after Release.
  EXPECT_EQ(renewed, image.ManagedData()) << "a snapshot outlives the handle";
}

TEST(ManagedImage, ConvertPassesTheAlgorithmAsItsNumberAndDefaultWhenNoneIsGiven) {
  // A Bayer image shows which algorithm converted it; the result records it,
  // DEFAULT as the process default it stood for.
  std::vector<uint8_t> bayer = Ramp(8 * 8, 3, 7);
  ManagedImage image(8, 8, 0, 0, PixelFormatEnums::BayerRG8, bayer.data());
  // The default belongs to the whole process, so it is saved here and put back at the end;
  // otherwise later tests would convert with the changed one.
  const ColorProcessingAlgorithm before = ManagedImage::GetDefaultColorProcessing();
  // Chosen to differ from the algorithm passed explicitly below, so the two results can be told
  // apart.
  ManagedImage::SetDefaultColorProcessing(ColorProcessingAlgorithm::NEAREST_NEIGHBOR);
  EXPECT_EQ(ColorProcessingAlgorithm::NEAREST_NEIGHBOR, ManagedImage::GetDefaultColorProcessing());

  const auto byDefault = image.Convert(PixelFormatEnums::BGR8);
  const auto chosen = image.Convert(PixelFormatEnums::BGR8, ColorProcessingAlgorithm::EDGE_SENSING);
  EXPECT_EQ(ColorProcessingAlgorithm::NEAREST_NEIGHBOR, byDefault->GetColorProcessing());
  EXPECT_EQ(ColorProcessingAlgorithm::EDGE_SENSING, chosen->GetColorProcessing());

  // Reference result made by the native library directly. GetNativeImagePointer returns a pointer
  // to the handle, hence the dereference before the arrow. Equal bytes show that the algorithm
  // arrived under the right number.
  Kestravon::ImagePtr native =
      (*image.GetNativeImagePointer())
          ->Convert(Kestravon::PixelFormatEnums::BGR8, Kestravon::ColorProcessingAlgorithm::EDGE_SENSING);
  EXPECT_EQ(0, std::memcmp(native->GetData(), chosen->NativeData(), native->GetImageSize()));
  EXPECT_EQ(PixelFormatEnums::BGR8, chosen->PixelFormat());
  EXPECT_EQ(8u, chosen->Width());
  EXPECT_NE(image.NativeData(), chosen->NativeData()) << "the result owns its pixels";
  ManagedImage::SetDefaultColorProcessing(before);
}

// The arguments are checked by their effect: the algorithm decides the pixels and the format, the
// resolution the size. QUARTER_RESOLUTION halves both sides, from 4 x 4 to 2 x 2, and
// FULL_RESOLUTION keeps the width of 4.
TEST(ManagedImage, ExtractPolarizationPassesAlgorithmAndResolution) {
  std::vector<uint8_t> polarized = Ramp(4 * 4, 0, 16);
  ManagedImage image(4, 4, 0, 0, PixelFormatEnums::Polarized8, polarized.data());
  const auto quarter = image.ExtractPolarization(PolarizationAlgorithm::QUADRANT_I0_GRAYSCALE,
                                                 PolarizationResolution::QUARTER_RESOLUTION);
  Kestravon::ImagePtr native = (*image.GetNativeImagePointer())
                                   ->ExtractPolarization(Kestravon::PolarizationAlgorithm::QUADRANT_I0_GRAYSCALE,
                                                         Kestravon::PolarizationResolution::QUARTER_RESOLUTION);
  EXPECT_EQ(2u, quarter->Width());
  EXPECT_EQ(PixelFormatEnums::Mono8, quarter->PixelFormat());
  EXPECT_EQ(0, std::memcmp(native->GetData(), quarter->NativeData(), native->GetImageSize()));
  const auto heatmap =
      image.ExtractPolarization(PolarizationAlgorithm::DOLP_HEATMAP, PolarizationResolution::FULL_RESOLUTION);
  EXPECT_EQ(4u, heatmap->Width());
  EXPECT_EQ(PixelFormatEnums::BGR8, heatmap->PixelFormat());
}

TEST(ManagedImage, DeepCopyAndTheCopyingConstructorTakeOnlyLiveManagedImages) {
  Mono8Image fixture;
  // The cast makes the argument an interface pointer, the form in which foreign and null images
  // are passed below.
  const auto copy = std::make_shared<ManagedImage>(std::static_pointer_cast<IManagedImage>(fixture.image));
  EXPECT_NE(fixture.image->NativeData(), copy->NativeData());
  EXPECT_EQ(fixture.pixels, *copy->ManagedData());
  EXPECT_EQ(6u, copy->Width());

  // Starts empty and takes part in the refused DeepCopy calls, so a width of 0 at the end shows
  // that none of them altered it.
  ManagedImage target;
  // A ForeignImage implements the interface but is no ManagedImage, so there is no native image to
  // copy from.
  EXPECT_THROW(target.DeepCopy(std::make_shared<ForeignImage>()), Runtime::InvalidCastException);
  EXPECT_THROW(ManagedImage{std::shared_ptr<IManagedImage>(std::make_shared<ForeignImage>())},
               Runtime::InvalidCastException);
  EXPECT_EQ(kNullReference,
            MessageOf<Runtime::NullReferenceException>([&] { target.DeepCopy(std::shared_ptr<IManagedImage>()); }));
  EXPECT_EQ(kNullReference,
            MessageOf<Runtime::NullReferenceException>([&] { ManagedImage{std::shared_ptr<IManagedImage>()}; }));
  // This source is an object whose handle is gone, and not a null pointer, so the message is the
  // one about the native image.
  auto released = std::make_shared<ManagedImage>();
  released->Release();
  EXPECT_EQ(kNullImage, MessageOf<Runtime::NullReferenceException>([&] { target.DeepCopy(released); }));
  EXPECT_EQ(0u, target.Width()) << "a refused copy changes nothing";
}

TEST(ManagedImage, AnEmptyImageAndTheStatics) {
  ManagedImage image;
  EXPECT_EQ(0u, image.Width());
  EXPECT_EQ(PixelFormatEnums::UNKNOWN_PIXELFORMAT, image.PixelFormat());
  EXPECT_TRUE(image.ManagedData()->empty());
  EXPECT_FALSE(image.IsInUse());
  EXPECT_EQ("No error", ManagedImage::GetImageStatusDescription(ImageStatus::IMAGE_NO_ERROR));
  // Compared with the native text and not with a literal, so the test holds if the library rewords
  // it.
  EXPECT_EQ(std::string(Kestravon::Image::GetImageStatusDescription(Kestravon::ImageStatus::IMAGE_MISSING_PACKETS)),
            ManagedImage::GetImageStatusDescription(ImageStatus::IMAGE_MISSING_PACKETS));
}
