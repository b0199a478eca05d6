#pragma once
// Posted events cross threads under Qt's own lock, which the thread checker cannot see in a Qt
// built without it. The poster releases the event once it is built and every filter that
// reads a posted event acquires it first, so that the checker sees the hand-over that the lock
// makes.

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace vx::detail {

inline void ReleaseToOtherThread(void* object)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(object);
#else
    (void)object;
#endif
}

inline void AcquireFromOtherThread(void* object)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(object);
#else
    (void)object;
#endif
}

} // namespace vx::detail
