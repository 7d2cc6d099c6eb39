#pragma once
// KESTRAVON_API marks what the native library exports. The library is built
// with hidden default visibility, so a class or free function of a public
// header is reachable from outside only when it carries this mark. Marked
// classes keep one type identity across the shared libraries, which
// dynamic_cast and catch rely on (Kestravon::Exception, the GenApi interfaces).

#if defined(__GNUC__)
#define KESTRAVON_API __attribute__((visibility("default")))
#else
#define KESTRAVON_API
#endif
