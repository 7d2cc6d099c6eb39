#pragma once
// The native image: pixels of any format of the pixel format table with their
// geometry and transport information, conversion to other formats, statistics,
// chunk data and saving to files.
//
// Memory. An image either owns its pixel memory (conversions, deep copies,
// Create and ResetImage without a data pointer), borrows the caller's (Create
// and ResetImage with a data pointer: the caller keeps it valid while the image
// refers to it) or holds a buffer lent by a stream. A stream buffer goes back
// to its stream when the last ImagePtr to the image drops; Release gives it
// back sooner. Memory the image holds stays held across a ResetImage whose data
// pointer points into it, and is let go otherwise.
//
// Images are handled through ImagePtr. One image is used by one thread at a
// time; the process default colour processing may be set from any thread.

#include <Kestravon/BasePtr.h>
#include <Kestravon/ChunkData.h>
#include <Kestravon/Export.h>
#include <Kestravon/GCString.h>
#include <Kestravon/ImageDefs.h>
#include <Kestravon/ImageFileOptions.h>

#include <cstdint>
#include <memory>

namespace Kestravon {

class ImageStatistics;

namespace Detail {
struct ImageState;
struct ImageAccess;
}  // namespace Detail

class KESTRAVON_API Image {
 public:
  // An empty image: no pixels, 0 x 0, UNKNOWN_PIXELFORMAT.
  static ImagePtr Create();
  // An image of the given geometry that owns zeroed memory of its size.
  static ImagePtr Create(uint64_t width, uint64_t height, uint64_t offsetX, uint64_t offsetY,
                         PixelFormatEnums pixelFormat);
  // An image over the caller's pixels, which it borrows. This form trusts the
  // caller that pData holds GetImageSize() bytes; a null pData makes the image
  // own zeroed memory instead.
  static ImagePtr Create(uint64_t width, uint64_t height, uint64_t offsetX, uint64_t offsetY,
                         PixelFormatEnums pixelFormat, void* pData);
  // As above, checking that dataSize bytes hold the image (KESTRAVON_ERR_INVALID_BUFFER).
  // The only form for compressed formats, whose size the geometry does not fix,
  // and the only one that takes packed rows running on: for a PFNC packed
  // ("p") format whose rows are not whole bytes (Mono12p at width 5), a
  // dataSize of exactly ceil(width x height x bits / 8) means the rows run on
  // in one bit stream without padding, as cameras deliver them; any larger
  // size means each row starts on a byte boundary (see GetStride).
  static ImagePtr Create(uint64_t width, uint64_t height, uint64_t offsetX, uint64_t offsetY,
                         PixelFormatEnums pixelFormat, void* pData, uint64_t dataSize);

  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // New geometry over memory the image owns (reused when large enough, zeroed).
  void ResetImage(uint64_t width, uint64_t height, uint64_t offsetX, uint64_t offsetY, PixelFormatEnums pixelFormat);
  // New geometry over the caller's pixels, borrowed; trusts the caller that
  // pData holds GetImageSize() bytes. A null pData acts as the form above.
  void ResetImage(uint64_t width, uint64_t height, uint64_t offsetX, uint64_t offsetY, PixelFormatEnums pixelFormat,
                  void* pData);
  // As above, checking that dataSize bytes hold the image (KESTRAVON_ERR_INVALID_BUFFER);
  // takes packed rows running on as Create does.
  void ResetImage(uint64_t width, uint64_t height, uint64_t offsetX, uint64_t offsetY, PixelFormatEnums pixelFormat,
                  void* pData, uint64_t dataSize);

  // Gives a stream buffer back to its stream now; the image is then empty.
  // Does nothing for an image that holds no stream buffer (its memory stays
  // until the image is reset or destroyed).
  void Release();
  // Copies the pixels (the whole buffer) and the metadata of another image
  // into memory this image owns.
  void DeepCopy(const ImagePtr& source);

  // A new image in another pixel format; the result owns its memory, carries
  // this image's metadata and records the algorithm that made it (DEFAULT
  // recorded as the process default it stood for). Every Mono, Bayer, colour,
  // YUV/YCbCr, polarised and raw format converts to Mono8, Mono16, RGB8, BGR8,
  // RGBa8, BGRa8, RGB16, BGR16, RGBa16 and BGRa16; other pairs fail with
  // KESTRAVON_ERR_IM_NOT_SUPPORTED. The algorithm matters for Bayer sources
  // only: NO_COLOR_PROCESSING passes their samples through as grey, IPP runs
  // HQ_LINEAR. Values scale MSB-aligned (12-bit 0xABC is 0xABC0 in 16 bits,
  // 0xAB in 8); colour becomes grey as BT.601 luma.
  ImagePtr Convert(PixelFormatEnums format,
                   ColorProcessingAlgorithm algorithm = ColorProcessingAlgorithm::DEFAULT) const;
  // The same into an existing image, which then owns its memory (its own
  // memory is reused when large enough). The destination may be this image.
  void Convert(Image& destination, PixelFormatEnums format,
               ColorProcessingAlgorithm algorithm = ColorProcessingAlgorithm::DEFAULT) const;
  // Polarisation components of Polarized8/10p/12p/16 data: a quadrant
  // image, Stokes S0, S1, S2, DoLP or AoP, as grey (Mono8, or Mono16 for
  // wider data) or heatmap (BGR8), at quarter or full resolution; see
  // image/convert/Polarization.h for the tile layout and the scaling.
  ImagePtr ExtractPolarization(PolarizationAlgorithm algorithm, PolarizationResolution resolution) const;
  // Fills the enabled channels of statistics (see ImageStatistics.h);
  // colour filter array, polarised and raw data count as grey.
  void CalculateStatistics(ImageStatistics& statistics) const;

  // Saves to a file in a format (FromFileExtension: by the name's extension),
  // or in the format of an option record with its options. The name is
  // Windows-1252. The image is converted first, with its own colour
  // processing, to the layout the format holds (see image/save/ImageFileWriter.h:
  // colour into PGM is refused with KESTRAVON_ERR_IM_NOT_SUPPORTED, 16 bits
  // become 8 in BMP and JPEG). Raw files hold GetImageSize() bytes as they are.
  void Save(const char* fileName, ImageFileFormat format = ImageFileFormat::FromFileExtension) const;
  void Save(const char* fileName, const PNGOption& option) const;
  void Save(const char* fileName, const PPMOption& option) const;
  void Save(const char* fileName, const PGMOption& option) const;
  void Save(const char* fileName, const TIFFOption& option) const;
  void Save(const char* fileName, const JPEGOption& option) const;
  void Save(const char* fileName, const JPG2Option& option) const;
  void Save(const char* fileName, const BMPOption& option) const;

  uint64_t GetID() const;
  void* GetData() const;
  void* GetPrivateData() const;
  // Bytes of the memory the image refers to (at least GetImageSize()).
  uint64_t GetBufferSize() const;
  // Bytes of the pixel data: stride x height x planes; for packed rows
  // running on, the bytes of the bit stream, ceil(width x height x bits / 8).
  uint64_t GetImageSize() const;
  uint64_t GetWidth() const;
  uint64_t GetHeight() const;
  // Bytes from one row to the next (of one plane for planar formats). 0 for
  // packed rows running on: a row that is not a whole number of bytes has no
  // byte stride, and row y starts at bit y x width x bits of the data (the
  // lowest bit first), so a caller stepping rows by the stride sees at once
  // that it cannot.
  uint64_t GetStride() const;
  uint64_t GetBitsPerPixel() const;
  uint64_t GetOffsetX() const;
  uint64_t GetOffsetY() const;
  uint64_t GetXPadding() const;
  uint64_t GetYPadding() const;
  uint64_t GetFrameID() const;
  uint64_t GetTimeStamp() const;
  uint64_t GetPayloadType() const;
  PayloadTypeInfoIDs GetTLPayloadType() const;
  uint64_t GetValidPayloadSize() const;
  uint64_t GetChunkLayoutID() const;
  // The format's PFNC or GigE Vision code; 0 for a format that has none.
  uint64_t GetTLPixelFormat() const;
  PixelFormatNamespaceID GetTLPixelFormatNamespace() const;
  PixelFormatEnums GetPixelFormat() const;
  GenICam::gcstring GetPixelFormatName() const;
  bool IsIncomplete() const;
  ImageStatus GetImageStatus() const;
  // Whether chunk data delivered a CRC, and whether the pixel data matches it
  // (CRC-32 as zlib computes it, over GetImageSize() bytes; false without a CRC).
  bool HasCRC() const;
  bool CheckCRC() const;
  // True while the image holds a stream buffer it has not given back.
  bool IsInUse() const;

  const ChunkData& GetChunkData() const;

  // The algorithm this image records for itself: the one that made it, or
  // DEFAULT (the process default) for images that no conversion made. Saving
  // converts with it.
  ColorProcessingAlgorithm GetColorProcessing() const;
  void SetColorProcessing(ColorProcessingAlgorithm algorithm);

  // The process-wide algorithm DEFAULT stands for; HQ_LINEAR until set.
  // Setting DEFAULT restores HQ_LINEAR.
  static void SetDefaultColorProcessing(ColorProcessingAlgorithm algorithm);
  static ColorProcessingAlgorithm GetDefaultColorProcessing();
  static const char* GetImageStatusDescription(ImageStatus status);

 private:
  friend struct Detail::ImageAccess;
  Image();
  std::unique_ptr<Detail::ImageState> state_;
};

}  // namespace Kestravon
