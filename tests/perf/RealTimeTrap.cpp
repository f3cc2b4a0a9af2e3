// The hooks behind RealTimeTrap: replacement allocation functions and a counting pthread_mutex_lock.
// They forward to glibc's own entry points, so everything outside an armed thread behaves as usual.

#include "RealTimeTrap.h"

#include <atomic>
#include <cstdio>

#if ! OSMIRA_NO_REALTIME_TRAP

#include <dlfcn.h>
#include <execinfo.h>
#include <new>
#include <pthread.h>
#include <unistd.h>

// These are glibc's own allocator entry points. Calling them directly spares malloc a dlsym
// lookup, which may itself allocate and so come back into the hook.
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
}

namespace
{
// Being constinit, the flags need no start-up code, so a hook can read them even before main.
// Being thread_local, they limit counting to the thread that called arm().
constinit thread_local bool armed = false;
constinit thread_local bool inside = false; // the hook itself is running (backtrace may allocate)

// One set of totals serves the whole process, and arm() clears it, so two threads armed at once
// would mix their results.
std::atomic<size_t> allocations { 0 }, frees { 0 }, locks { 0 }, allowedLocks { 0 };

// A slot is free while begin is null; a non-null begin says that size is valid too.
struct AllowedRange
{
    std::atomic<const char*> begin { nullptr };
    std::atomic<size_t> size { 0 };
};
AllowedRange allowed[8];

// The end is exclusive: an object at address 1000 with size 64 covers 1000 to 1063. A mutex
// reached through a pointer member lies elsewhere and does not match.
bool isAllowed (const void* mutex) noexcept
{
    const auto* address = static_cast<const char*> (mutex);
    for (auto& range : allowed)
        if (const auto* begin = range.begin.load (std::memory_order_acquire);
            begin != nullptr && address >= begin && address < begin + range.size.load())
            return true;
    return false;
}

// The stack goes into a fixed array, so keeping it needs no heap memory.
constexpr int maximumFrames = 48;
void* firstOffence[maximumFrames] {};
std::atomic<int> firstOffenceFrames { 0 };
std::atomic<bool> offenceRecorded { false };

void recordOffence (std::atomic<size_t>& counter) noexcept
{
    if (! armed || inside)
        return;

    // If backtrace allocates, the malloc hook comes back here; the flag makes that nested call
    // return at once instead of recursing or being counted.
    inside = true;
    counter.fetch_add (1, std::memory_order_relaxed);
    // The exchange lets one offence through per arming: three allocations raise the counter to 3
    // but leave the stack of the first.
    if (! offenceRecorded.exchange (true))
        firstOffenceFrames.store (backtrace (firstOffence, maximumFrames));
    inside = false;
}

using MutexLock = int (*) (pthread_mutex_t*);
std::atomic<MutexLock> realMutexLock { nullptr };
} // namespace

extern "C"
{
void* malloc (size_t size)
{
    recordOffence (allocations);
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    recordOffence (allocations);
    return __libc_calloc (count, size);
}

void* realloc (void* memory, size_t size)
{
    // A realloc counts as one allocation and not as a free, even when the block moves.
    recordOffence (allocations);
    return __libc_realloc (memory, size);
}

void free (void* memory)
{
    // Freeing null does nothing in C, so it is no offence.
    if (memory != nullptr)
        recordOffence (frees);
    __libc_free (memory);
}

void* memalign (size_t alignment, size_t size)
{
    recordOffence (allocations);
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    recordOffence (allocations);
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** memory, size_t alignment, size_t size)
{
    recordOffence (allocations);
    *memory = __libc_memalign (alignment, size);
    return *memory != nullptr ? 0 : 12; // ENOMEM
}

int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    // The real function is looked up on the first lock. Threads arriving together may both look it
    // up, but they store the same address.
    auto lock = realMutexLock.load (std::memory_order_acquire);
    if (lock == nullptr)
    {
        lock = reinterpret_cast<MutexLock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        realMutexLock.store (lock, std::memory_order_release);
    }

    // Counting comes before the lock is taken, so an attempt that has to wait or fails is counted
    // too. Unarmed threads take the else branch, where recordOffence returns at once.
    if (armed && isAllowed (mutex))
        allowedLocks.fetch_add (1, std::memory_order_relaxed);
    else
        recordOffence (locks);

    return lock (mutex);
}
}

// The replaced operators pair with malloc and free above; never inlined, so no call is elided.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

[[gnu::noinline]] void* operator new (size_t size)
{
    // C lets malloc (0) return null, which would be mistaken here for running out of memory, so a
    // zero size becomes 1.
    if (auto* memory = malloc (size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
// Forwarding to the scalar form means an array still counts as one allocation.
[[gnu::noinline]] void* operator new[] (size_t size) { return operator new (size); }
[[gnu::noinline]] void* operator new (size_t size, const std::nothrow_t&) noexcept { return malloc (size == 0 ? 1 : size); }
[[gnu::noinline]] void* operator new[] (size_t size, const std::nothrow_t&) noexcept { return malloc (size == 0 ? 1 : size); }
// glibc lets free release memalign memory, so the aligned deletes below can share the plain path.
[[gnu::noinline]] void* operator new (size_t size, std::align_val_t alignment)
{
    if (auto* memory = memalign (static_cast<size_t> (alignment), size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[] (size_t size, std::align_val_t alignment) { return operator new (size, alignment); }
[[gnu::noinline]] void operator delete (void* memory) noexcept { free (memory); }
[[gnu::noinline]] void operator delete[] (void* memory) noexcept { free (memory); }
[[gnu::noinline]] void operator delete (void* memory, size_t) noexcept { free (memory); }
[[gnu::noinline]] void operator delete[] (void* memory, size_t) noexcept { free (memory); }
[[gnu::noinline]] void operator delete (void* memory, std::align_val_t) noexcept { free (memory); }
[[gnu::noinline]] void operator delete[] (void* memory, std::align_val_t) noexcept { free (memory); }
[[gnu::noinline]] void operator delete (void* memory, size_t, std::align_val_t) noexcept { free (memory); }
[[gnu::noinline]] void operator delete[] (void* memory, size_t, std::align_val_t) noexcept { free (memory); }

namespace osmira::testing
{
void RealTimeTrap::arm()
{
    // backtrace loads its unwinder on first use: do that before arming.
    void* frames[2];
    // The result is thrown away.
    backtrace (frames, 2);

    allocations = 0;
    frees = 0;
    locks = 0;
    allowedLocks = 0;
    firstOffenceFrames = 0;
    offenceRecorded = false;
    // Set last, so that neither the warm-up nor the clearing is counted.
    armed = true;
}

void RealTimeTrap::disarm()
{
    // Counting stops first. The totals and the kept stack stay readable until the next arm(), but
    // the ranges go, so a later object at the same address is not excused by accident.
    armed = false;
    for (auto& range : allowed)
        range.begin = nullptr;
}

void RealTimeTrap::allowLocksInside (const void* object, size_t size)
{
    for (auto& range : allowed)
    {
        if (range.begin.load() == nullptr)
        {
            // The size is written before begin, because isAllowed treats a non-null begin as a
            // finished entry. When all eight slots are taken nothing is stored, and locks in that
            // object count as offences.
            range.size = size;
            range.begin = static_cast<const char*> (object);
            return;
        }
    }
}

RealTimeTrap::Counts RealTimeTrap::getCounts() { return { allocations.load(), frees.load(), locks.load(), allowedLocks.load() }; }

void RealTimeTrap::printFirstOffence()
{
    if (const auto frames = firstOffenceFrames.load(); frames > 0)
    {
        std::fprintf (stderr, "First allocation, free or lock on the rendering thread:\n");
        // This variant writes straight to the descriptor, without the malloc that
        // backtrace_symbols needs for its result.
        backtrace_symbols_fd (firstOffence, frames, STDERR_FILENO);
    }
}

bool RealTimeTrap::isAvailable() { return true; }
} // namespace osmira::testing

#else

namespace osmira::testing
{
// With the hooks left out the counts stay zero, so a test must ask isAvailable() before it draws
// conclusions from them.
void RealTimeTrap::arm() {}
void RealTimeTrap::disarm() {}
void RealTimeTrap::allowLocksInside (const void*, size_t) {}
RealTimeTrap::Counts RealTimeTrap::getCounts() { return {}; }
void RealTimeTrap::printFirstOffence() {}
bool RealTimeTrap::isAvailable() { return false; }
} // namespace osmira::testing

#endif
