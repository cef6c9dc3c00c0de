/*
 * Replaces global operator new and both forms of operator delete. Each allocation bumps an atomic
 * count and raises a running maximum of requested sizes. The getters read these values, and only
 * the maximum can be reset.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
std::atomic<size_t> largest{0};
}  // namespace

long facetest::AllocationCount() {
  return allocations.load(std::memory_order_relaxed);
}

size_t facetest::LargestAllocation() {
  return largest.load(std::memory_order_relaxed);
}

void facetest::ResetLargestAllocation() {
  largest.store(0, std::memory_order_relaxed);
}

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  // A failed exchange reloads seen. The loop stops once this size is no longer larger, including
  // when another thread has stored a bigger one.
  for (size_t seen = largest.load(std::memory_order_relaxed);
       size > seen && !largest.compare_exchange_weak(seen, size, std::memory_order_relaxed);) {
  }
  // A zero-byte request asks malloc for one byte, so new still returns a distinct pointer.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
