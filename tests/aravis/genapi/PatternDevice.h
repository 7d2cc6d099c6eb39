#pragma once
// An Aravis device whose register memory is the pattern memory of
// CameraFiles.h (every byte a fixed function of its address), so that Aravis's
// engine and ours read a description file over the same bytes. Its memory is
// read-only: a write fails.

typedef struct _ArvDevice ArvDevice;

namespace Kestravon::Testing {

// A new reference; release it with g_object_unref.
ArvDevice* NewPatternDevice();

}  // namespace Kestravon::Testing
