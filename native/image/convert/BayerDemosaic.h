#pragma once
// Runs a demosaic algorithm over a band of rows of a colour filter array
// image: builds reflected tiles (the border pass) and lets the algorithm emit
// the rows of each tile into the sink.

#include <Kestravon/ImageDefs.h>

#include "image/ImageState.h"
#include "image/convert/CfaTile.h"
#include "image/convert/RowDecoder.h"

namespace Kestravon::Detail {

// The algorithm that runs for a requested one (DEFAULT resolved, IPP as
// HQ_LINEAR); NO_COLOR_PROCESSING has none.
template <class T>
DemosaicAlgorithm<T> DemosaicAlgorithmFor(ColorProcessingAlgorithm algorithm);

template <class T>
void DemosaicBand(const ImageState& source, const RowDecoder& decoder, const DemosaicAlgorithm<T>& algorithm,
                  int64_t firstRow, int64_t endRow, RowSink<T>& sink);

}  // namespace Kestravon::Detail
