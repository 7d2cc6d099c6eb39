#pragma once
// KESTRAVONNET_API marks what the object layer's library exports: the runtime
// services, the node access layer and the public objects, which are one
// library. It is built with hidden default visibility, so a class or free
// function of a public header is reachable from outside only when it carries
// this mark. Marked classes keep one type identity across the shared
// libraries, which dynamic_cast and catch rely on (the exceptions, the node
// interfaces).

#if defined(__GNUC__)
#define KESTRAVONNET_API __attribute__((visibility("default")))
#else
#define KESTRAVONNET_API
#endif
