#pragma once
// What the assistant's library exports to programs that load it. The C++ entry points keep their
// mangled names; the plain ones are declared extern "C".

#if defined(__GNUC__)
#define VXAI_EXPORT __attribute__((visibility("default")))
#else
#define VXAI_EXPORT
#endif
