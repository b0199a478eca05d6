#pragma once
// Large buffers of an import, kept from one import for the next. Otherwise a big file's text and
// staged records are fresh pages from the system every time, taken and given back; on a virtual
// machine taking a page can cost more than filling it. The process keeps one set of each kind, up
// to a size, and only while no import holds it.

#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

inline constexpr size_t kVXMaxKeptImportBytes = size_t(64) << 20;

// T: movable and default-constructible, with CapacityBytes(). Instances are made once and never
// destroyed, as buffers of static objects may be given back after static destruction began.
template <class T>
class VXKeptBuffers {
public:
    // The kept set, or an empty one.
    T Take()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return std::exchange(m_kept, T());
    }
    // Keeps the caller's set (emptied already) unless it is too large or smaller than the one kept;
    // the caller then frees what it holds.
    void Give(T& buffers)
    {
        const size_t bytes = buffers.CapacityBytes();
        if (bytes == 0 || bytes > kVXMaxKeptImportBytes)
            return;
        std::lock_guard<std::mutex> g(m_lock);
        if (bytes > m_kept.CapacityBytes())
            std::swap(m_kept, buffers);
    }

private:
    std::mutex m_lock;
    T m_kept;
};

// A file's bytes, read whole.
class VXFileText {
public:
    VXFileText() : m_store(Kept().Take()) {}
    ~VXFileText() { Kept().Give(m_store); }
    VXFileText(const VXFileText&) = delete;
    VXFileText& operator=(const VXFileText&) = delete;

    size_t Size() const { return m_size; }
    std::string_view View() const { return {m_store.data.get(), m_size}; }
    // Room for at least n bytes in all; the bytes held stay.
    char* Reserve(size_t n)
    {
        if (n > m_store.capacity) {
            std::unique_ptr<char[]> grown(new char[n]);
            if (m_size)
                std::memcpy(grown.get(), m_store.data.get(), m_size);
            m_store.data = std::move(grown);
            m_store.capacity = n;
        }
        return m_store.data.get();
    }
    char* Data() { return m_store.data.get(); }
    size_t Capacity() const { return m_store.capacity; }
    void SetSize(size_t n) { m_size = n; }

private:
    struct Store {
        std::unique_ptr<char[]> data;
        size_t capacity = 0;
        size_t CapacityBytes() const { return capacity; }
    };
    static VXKeptBuffers<Store>& Kept()
    {
        static VXKeptBuffers<Store>* kept = new VXKeptBuffers<Store>; // never destroyed: see VXKeptBuffers
        return *kept;
    }

    Store m_store;
    size_t m_size = 0;
};
