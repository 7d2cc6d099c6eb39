#pragma once
// Attaching a GigE Vision buffer of 10 chunks and reading 3 chunk values:
// our chunk adapter beside Aravis's ArvChunkParser, on the same buffers and
// the same description (ChunkParserBench.cpp).

#include <functional>

struct ChunkParserCalls {
  std::function<void()> oursByName;  // the 3 features looked up by name, as Aravis's parser does
  std::function<void()> oursHeld;    // the 3 features' nodes held, as an application would
  std::function<void()> aravis;
};

// Checks that both engines read the expected values first.
ChunkParserCalls MakeChunkParserCalls();
