#pragma once
// Polarisation components of polarised sensor data.
//
// The sensor's 2x2 tiles (aligned to the image origin) hold four polariser
// angles: row 0 has 90 and 45 degrees, row 1 has 135 and 0 degrees. Per tile
// (quarter resolution) or per pixel (full resolution, each angle
// interpolated bilinearly from its nearest samples, borders reflected):
//   S0 = (I0 + I45 + I90 + I135) / 2     total intensity, 0 .. 2 max
//   S1 = I0 - I90,  S2 = I45 - I135      linear polarisation, -max .. max
//   DoLP = sqrt(S1^2 + S2^2) / S0        degree of linear polarisation, 0 .. 1 (0 where S0 is 0)
//   AoP = atan2(S2, S1) / 2              angle of polarisation, -90 .. 90 degrees
// GRAYSCALE results are Mono8 for 8-bit data and Mono16 otherwise: a quadrant
// holds its samples (scaled to 16 bits as conversions scale), the others map
// their range linearly onto the output's (S1 = 0 becomes mid grey, AoP -90
// degrees black). HEATMAP results are BGR8 with the same values coloured from
// blue (low) through cyan, green and yellow to red (high). NO_POLARIZATION
// gives the samples unchanged as grey at full resolution.

#include <Kestravon/ImageDefs.h>

#include "image/ImageState.h"

namespace Kestravon::Detail {

// KESTRAVON_ERR_IM_NOT_SUPPORTED for sources other than Polarized8/10p/12p/16,
// KESTRAVON_ERR_INVALID_PARAMETER for unknown algorithm or resolution numbers
// and for images smaller than one 2x2 tile.
void ExtractPolarization(const ImageState& source, ImageState& destination, PolarizationAlgorithm algorithm,
                         PolarizationResolution resolution);

}  // namespace Kestravon::Detail
