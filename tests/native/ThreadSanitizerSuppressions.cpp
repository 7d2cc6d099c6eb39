// Reports of ThreadSanitizer that this executable's third-party readers make
// inside themselves, each with why it is no fault. The runtime asks for this
// list at start; other builds never call it.

extern "C" const char* __tsan_default_suppressions();

extern "C" const char* __tsan_default_suppressions() {
  // GDAL, loaded with OpenCV's image readers (the reference readers of the save
  // tests), creates a mutex while holding its global creation mutex and later
  // takes the creation mutex while holding the mutex it created. Nobody can
  // hold a mutex that is being created, so the cycle cannot close.
  return "deadlock:CPLCreateOrAcquireMutexEx\n";
}
