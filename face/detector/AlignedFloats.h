#pragma once
// A float array on a cache-line boundary: the engine's vector loads then never straddle two lines
// (measured: a 16-byte offset costs the depthwise kernel a fifth of its speed).
#include <cstddef>
#include <memory>
#include <new>

namespace zol {

class AlignedFloats {
 public:
  static constexpr std::align_val_t kAlignment{64};

  // Replaces the contents by `n` uninitialised floats; throws std::bad_alloc when there is no room.
  void Allocate(size_t n) {
    data_.reset(static_cast<float*>(::operator new[](n * sizeof(float), kAlignment)));
    size_ = n;
  }
  float* get() const { return data_.get(); }
  size_t size() const { return size_; }

 private:
  struct Free {
    void operator()(float* p) const { ::operator delete[](p, kAlignment); }
  };
  std::unique_ptr<float[], Free> data_;
  size_t size_ = 0;
};

}  // namespace zol
