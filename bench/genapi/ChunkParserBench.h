#pragma once
// Attaching a GigE Vision buffer of 10 chunks and reading 3 chunk values:
// our chunk adapter beside Aravis's ArvChunkParser, on the same buffers and
// the same description.

#include "SideBySide.h"

#include <vector>

std::vector<SideBySide::Case> ChunkParserCases();
