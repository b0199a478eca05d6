// Compiles nothing of its own: the target only hosts a precompiled header that others reuse.
