// Unsigned integers of up to a few thousand bits in 64-bit limbs, without allocation: the
// working numbers of the correctly rounded power kernels, which read them as fixed-point
// fractions (a value scaled by 2^F) or as integers times a power of two.
#pragma once

#include <cstdint>

#include "arithmetic/uint128.h"

namespace quentale {

class Multiword {
 public:
  // Enough for the product of two numbers of the longest working precision.
  static constexpr int kCapacity = 112;

  Multiword() = default;
  explicit Multiword(std::uint64_t value) { set(value); }
  // Copies move only the limbs in use: most values are far shorter than the capacity.
  Multiword(const Multiword& other) : size_(other.size_) { copyLimbs(other); }
  Multiword& operator=(const Multiword& other) {
    size_ = other.size_;
    copyLimbs(other);
    return *this;
  }

  void set(std::uint64_t value) {
    limb_[0] = value;
    size_ = value != 0 ? 1 : 0;
  }
  static Multiword fromWide(Uint128 value) {
    Multiword r;
    r.limb_[0] = static_cast<std::uint64_t>(value);
    r.limb_[1] = static_cast<std::uint64_t>(value >> 64);
    r.size_ = 2;
    r.trim();
    return r;
  }
  // From `count` limbs, least significant first; zero limbs at the top are allowed.
  static Multiword fromLimbs(const std::uint64_t* limbs, int count) {
    Multiword r;
    for (int i = 0; i < count; ++i) r.limb_[i] = limbs[i];
    r.size_ = count;
    r.trim();
    return r;
  }
  // 2^bits.
  static Multiword powerOfTwo(int bits);

  // Limbs in use, least significant first; the top one is never zero (zero has none).
  int size() const { return size_; }
  std::uint64_t limb(int i) const { return i < size_ ? limb_[i] : 0; }
  bool isZero() const { return size_ == 0; }
  int bitLength() const;
  bool bit(int position) const;

  friend int compare(const Multiword& a, const Multiword& b);
  friend Multiword add(const Multiword& a, const Multiword& b);
  // a - b for a >= b.
  friend Multiword subtract(const Multiword& a, const Multiword& b);
  // a * b, its lowest `droppedLimbs` limbs dropped (rounded down).
  friend Multiword multiply(const Multiword& a, const Multiword& b, int droppedLimbs);
  // The same into `r`, which must be neither operand.
  friend void multiplyInto(Multiword& r, const Multiword& a, const Multiword& b, int droppedLimbs);
  friend void addInPlace(Multiword& a, const Multiword& b);
  friend Multiword multiplySmall(const Multiword& a, std::uint64_t factor);
  // The quotient, rounded down, and the remainder of a division by a nonzero word.
  friend Multiword divideSmall(const Multiword& a, std::uint64_t divisor, std::uint64_t* remainder);
  // The quotient, rounded down, of a division by a nonzero divisor below 2^96.
  friend Multiword divideWide(const Multiword& a, Uint128 divisor);
  friend Multiword shiftLeft(const Multiword& a, int bits);
  // Rounded down.
  friend Multiword shiftRight(const Multiword& a, int bits);
  // a mod 2^bits.
  friend Multiword lowBits(const Multiword& a, int bits);

 private:
  void copyLimbs(const Multiword& other) {
    for (int i = 0; i < size_; ++i) limb_[i] = other.limb_[i];
  }
  void trim() {
    while (size_ > 0 && limb_[size_ - 1] == 0) --size_;
  }

  int size_ = 0;
  std::uint64_t limb_[kCapacity];
};

Multiword multiply(const Multiword& a, const Multiword& b, int droppedLimbs = 0);
Multiword divideSmall(const Multiword& a, std::uint64_t divisor,
                      std::uint64_t* remainder = nullptr);

}  // namespace quentale
