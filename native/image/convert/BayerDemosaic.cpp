/*
 * Turns a requested colour processing into a demosaic algorithm and runs it over a band of rows.
 * The band is cut into tiles; each is decoded into a buffer with extra rows and columns mirrored
 * around it, then passed to the algorithm, which emits finished rows into the sink. The margin
 * comes from the algorithm, so it must be chosen first and with the same sample type as the sink.
 * The tile buffer belongs to the calling thread and is overwritten by each tile.
 */
#include "image/convert/BayerDemosaic.h"

#include <Kestravon/Exception.h>

#include "image/convert/SimdKernels.h"
#include "image/convert/SourceRows.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Kestravon::Detail {

// The flags describe red rows, so blue-first layouts read indirectly: for GB, row 0 is a blue row,
// and since red rows start with their colour, it starts with green. Any arrangement not listed is
// treated as BG.
CfaPattern PatternOf(Arrangement arrangement) {
  switch (arrangement) {
    case Arrangement::RG:
      return {true, true};  // R G / G B
    case Arrangement::GR:
      return {true, false};  // G R / B G
    case Arrangement::GB:
      return {false, true};  // G B / R G
    default:
      return {false, false};  // B G / G R
  }
}

template <class T>
DemosaicAlgorithm<T> DemosaicAlgorithmFor(ColorProcessingAlgorithm algorithm) {
  switch (algorithm) {
    case ColorProcessingAlgorithm::NEAREST_NEIGHBOR:
      return NearestNeighborDemosaic<T>();
    case ColorProcessingAlgorithm::EDGE_SENSING:
      return EdgeSensingDemosaic<T>();
    case ColorProcessingAlgorithm::HQ_LINEAR:
    case ColorProcessingAlgorithm::IPP:
      return HqLinearDemosaic<T>();
    case ColorProcessingAlgorithm::RIGOROUS:
      return RigorousDemosaic<T>();
    case ColorProcessingAlgorithm::DIRECTIONAL_FILTER:
      return DirectionalFilterDemosaic<T>();
    case ColorProcessingAlgorithm::WEIGHTED_DIRECTIONAL_FILTER:
      return WeightedDirectionalFilterDemosaic<T>();
    default:
      KESTRAVON_THROW(KESTRAVON_ERR_IM_COLOR_CONVERSION, "No demosaic algorithm for this colour processing");
  }
}

template <class T>
void DemosaicBand(const ImageState& source, const RowDecoder& decoder, const DemosaicAlgorithm<T>& algorithm,
                  int64_t firstRow, int64_t endRow, RowSink<T>& sink) {
  // Output rows per tile, which bounds the buffer: 100 rows with a margin of 3 run as tiles of 64
  // and 36 rows, buffering 70 and 42.
  constexpr int64_t kTileRows = 64;
  // Columns near each border the tile holds in direct mode: what the scalar
  // code covers there, plus its reach.
  constexpr uint32_t kEdge = 8;
  const uint32_t m = algorithm.margin;
  const auto width = static_cast<uint32_t>(source.width);
  const auto height = static_cast<int64_t>(source.height);
  const ptrdiff_t stride = static_cast<ptrdiff_t>(width) + 2 * m;
  thread_local std::vector<T> buffer;

  CfaTile<T> tile;
  tile.stride = stride;
  tile.width = width;
  tile.height = static_cast<uint32_t>(height);
  tile.margin = m;
  tile.pattern = PatternOf(source.info->arrangement);
  tile.maxValue = static_cast<int32_t>((1u << decoder.depth) - 1);
  // Plain 8-bit samples need no decoding: vector kernels read them in place.
  const bool plain8 = sizeof(T) == 1 && source.info->packing == Packing::Unpacked && source.info->componentBits == 8;
  // Decided once for the band from its first row, so the sink must offer interleaved rows for all
  // of it or none. The width test also keeps the two copied edges from overlapping.
  tile.direct = algorithm.vectorInterior && plain8 && SimdEnabled() && width >= 64 && sink.Interleaved(firstRow);
  tile.source = source.data;
  tile.sourceStride = source.geometry.stride;

  SourceRows sourceRows(source);
  for (int64_t t0 = firstRow; t0 < endRow; t0 += kTileRows) {
    const auto rows = static_cast<uint32_t>(std::min(kTileRows, endRow - t0));
    buffer.resize(static_cast<size_t>(stride) * (rows + 2 * m));
    for (uint32_t k = 0; k < rows + 2 * m; ++k) {
      // Mirroring leaves out the edge row itself, so row -1 is read from row 1; this keeps the
      // alternation of red and blue rows intact in the margin.
      const int64_t y = Reflect101(t0 - m + k, height);
      const uint8_t* src = sourceRows.Row(static_cast<uint64_t>(y));
      T* row = buffer.data() + k * stride + m;
      if (tile.direct) {
        // The columns between the edges are left unfilled, because the kernels read them from the
        // source. Direct mode implies 8-bit T, so bytes and samples coincide.
        std::memcpy(row, src, kEdge);
        std::memcpy(row + width - kEdge, src + width - kEdge, kEdge);
      } else if constexpr (sizeof(T) == 1) {
        decoder.decode8(&src, width, Planes<uint8_t>{row, nullptr, nullptr, nullptr}, *source.info);
      } else {
        decoder.decode16(&src, width, Planes<uint16_t>{row, nullptr, nullptr, nullptr}, *source.info);
      }
      // Must follow the decoding, as it copies samples of the same row. In direct mode the margin
      // may be at most 7, or the mirrored column would lie outside the copied edge.
      for (int64_t i = 1; i <= static_cast<int64_t>(m); ++i) {
        row[-i] = row[Reflect101(-i, width)];
        row[width - 1 + i] = row[Reflect101(width - 1 + i, width)];
      }
    }
    // Skips the top margin rows and the left margin, so that Row(t0 - m) is the buffer's first
    // row.
    tile.origin = buffer.data() + m * stride + m;
    tile.firstRow = t0;
    tile.rows = rows;
    algorithm.run(tile, sink);
  }
}

// The template bodies are visible only here, so other source files can link just these two sample
// types.
template DemosaicAlgorithm<uint8_t> DemosaicAlgorithmFor(ColorProcessingAlgorithm);
template DemosaicAlgorithm<uint16_t> DemosaicAlgorithmFor(ColorProcessingAlgorithm);
template void DemosaicBand(const ImageState&, const RowDecoder&, const DemosaicAlgorithm<uint8_t>&, int64_t, int64_t,
                           RowSink<uint8_t>&);
template void DemosaicBand(const ImageState&, const RowDecoder&, const DemosaicAlgorithm<uint16_t>&, int64_t, int64_t,
                           RowSink<uint16_t>&);

}  // namespace Kestravon::Detail
