#pragma once
// CPPLOGGER_API marks what the logging service exports. The library is built
// with hidden default visibility, so a class or free function of a public
// header is reachable from outside only when it carries this mark.

#if defined(__GNUC__)
#define CPPLOGGER_API __attribute__((visibility("default")))
#else
#define CPPLOGGER_API
#endif
