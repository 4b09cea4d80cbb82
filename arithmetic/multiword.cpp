// The operations of the multi-limb integers: schoolbook products through 128-bit words,
// division by one or two words, shifts. Limbs are numbers, never bytes in memory, so the
// byte order of the machine does not enter.
#include "arithmetic/multiword.h"

namespace quentale {

// Carries out unsigned arithmetic on little-endian arrays of 64-bit limbs, passing a carry, borrow
// or remainder from limb to limb in wide or split words. The limb array starts uninitialized, so
// each operation writes the limbs below the size it sets, and trims where the top one could come
// out zero. Sizes are not checked against kCapacity: callers keep results, including a final carry
// limb, within it.
Multiword Multiword::powerOfTwo(int bits) {
  Multiword r;
  int top = bits / 64;
  for (int i = 0; i < top; ++i) r.limb_[i] = 0;
  r.limb_[top] = std::uint64_t{1} << (bits % 64);
  r.size_ = top + 1;
  return r;
}

// Finds the top limb's highest set bit by halving steps: for 0x500 the step of 8 leaves 5, the
// step of 2 leaves 1, and the length is 1 + 8 + 2 = 11.
int Multiword::bitLength() const {
  if (size_ == 0) return 0;
  std::uint64_t top = limb_[size_ - 1];
  int bits = 1;
  for (int step = 32; step > 0; step /= 2)
    if (top >> step != 0) {
      top >>= step;
      bits += step;
    }
  return (size_ - 1) * 64 + bits;
}

bool Multiword::bit(int position) const {
  // A position past the limbs in use reads as 0, because limb() gives zero there.
  return ((limb(position / 64) >> (position % 64)) & 1) != 0;
}

int compare(const Multiword& a, const Multiword& b) {
  // With no zero limb at the top, more limbs means a larger number; equal sizes are decided by the
  // highest limb that differs.
  if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
  for (int i = a.size_ - 1; i >= 0; --i)
    if (a.limb_[i] != b.limb_[i]) return a.limb_[i] < b.limb_[i] ? -1 : 1;
  return 0;
}

Multiword add(const Multiword& a, const Multiword& b) {
  const Multiword& longer = a.size_ >= b.size_ ? a : b;
  const Multiword& shorter = a.size_ >= b.size_ ? b : a;
  Multiword r;
  std::uint64_t carry = 0;
  for (int i = 0; i < longer.size_; ++i) {
    Uint128 sum = Uint128{longer.limb_[i]} + shorter.limb(i) + carry;
    r.limb_[i] = static_cast<std::uint64_t>(sum);
    carry = static_cast<std::uint64_t>(sum >> 64);
  }
  r.size_ = longer.size_;
  if (carry != 0) r.limb_[r.size_++] = carry;
  return r;
}

Multiword subtract(const Multiword& a, const Multiword& b) {
  Multiword r;
  std::uint64_t borrow = 0;
  for (int i = 0; i < a.size_; ++i) {
    std::uint64_t bi = b.limb(i);
    std::uint64_t d = a.limb_[i] - bi - borrow;
    // An equal pair still borrows when a borrow came in: 5 - 5 - 1 wraps to 2^64 - 1 and passes 1
    // on. With a >= b the last borrow is 0.
    borrow = (a.limb_[i] < bi || (a.limb_[i] == bi && borrow != 0)) ? 1 : 0;
    r.limb_[i] = d;
  }
  r.size_ = a.size_;
  r.trim();
  return r;
}

void multiplyInto(Multiword& r, const Multiword& a, const Multiword& b, int droppedLimbs) {
  // Clearing the size first would empty an operand that was also the destination, hence the rule
  // that r be neither.
  r.size_ = 0;
  if (a.size_ == 0 || b.size_ == 0) return;
  int n = a.size_ + b.size_;
  // The product is below 2^(64n), so dropping n or more limbs leaves zero.
  if (n <= droppedLimbs) return;
  // Column by column, in a three-word accumulator, so that the dropped columns are never
  // stored and the kept ones are written once.
  Uint128 accumulator = 0;
  std::uint64_t overflow = 0;
  for (int k = 0; k < n - 1; ++k) {
    // These bounds keep both i and k - i inside their operands: with sizes 3 and 2, column 3 uses
    // only i = 2.
    int lowest = k - (b.size_ - 1) > 0 ? k - (b.size_ - 1) : 0;
    int highest = k < a.size_ - 1 ? k : a.size_ - 1;
    for (int i = lowest; i <= highest; ++i) {
      Uint128 p = Uint128{a.limb_[i]} * b.limb_[k - i];
      accumulator += p;
      // A sum smaller than the term just added has wrapped past 2^128, which counts one in the
      // third word.
      if (accumulator < p) ++overflow;
    }
    if (k >= droppedLimbs) r.limb_[k - droppedLimbs] = static_cast<std::uint64_t>(accumulator);
    // Moves the three-word total down one limb. Dropped columns go through this too, so their
    // carries reach the kept limbs and the result is the exact product rounded down.
    accumulator = (accumulator >> 64) | (Uint128{overflow} << 64);
    overflow = 0;
  }
  // The top column has no products of its own, only the carry from the one below.
  r.limb_[n - 1 - droppedLimbs] = static_cast<std::uint64_t>(accumulator);
  r.size_ = n - droppedLimbs;
  r.trim();
}

Multiword multiply(const Multiword& a, const Multiword& b, int droppedLimbs) {
  Multiword r;
  multiplyInto(r, a, b, droppedLimbs);
  return r;
}

void addInPlace(Multiword& a, const Multiword& b) {
  std::uint64_t carry = 0;
  int longer = a.size_ >= b.size_ ? a.size_ : b.size_;
  for (int i = 0; i < longer; ++i) {
    Uint128 sum = Uint128{a.limb(i)} + b.limb(i) + carry;
    a.limb_[i] = static_cast<std::uint64_t>(sum);
    carry = static_cast<std::uint64_t>(sum >> 64);
  }
  // The size changes only after the loop, so that limb() reads a's unwritten upper limbs as zero
  // until then.
  a.size_ = longer;
  if (carry != 0) a.limb_[a.size_++] = carry;
}

Multiword multiplySmall(const Multiword& a, std::uint64_t factor) {
  Multiword r;
  // A zero factor would otherwise leave zero limbs counted in the size; a nonzero one cannot make
  // the top limb zero without a carry above it.
  if (factor == 0) return r;
  std::uint64_t carry = 0;
  for (int i = 0; i < a.size_; ++i) {
    Uint128 p = Uint128{a.limb_[i]} * factor + carry;
    r.limb_[i] = static_cast<std::uint64_t>(p);
    carry = static_cast<std::uint64_t>(p >> 64);
  }
  r.size_ = a.size_;
  if (carry != 0) r.limb_[r.size_++] = carry;
  return r;
}

Multiword divideSmall(const Multiword& a, std::uint64_t divisor, std::uint64_t* remainder) {
  Multiword q;
  std::uint64_t rest = 0;
  if (divisor >> 32 == 0) {
    // The usual case (the divisors of the series are small): half a limb at a time in
    // 64-bit words, where the machine divides in one instruction.
    for (int i = a.size_ - 1; i >= 0; --i) {
      // The remainder is below the divisor, hence below 2^32, so it fits above the next half limb.
      // Dividing 2^64 by 3 carries a remainder of 1 into the low limb, whose halves both give
      // 0x55555555, with 1 left over.
      std::uint64_t high = (rest << 32) | (a.limb_[i] >> 32);
      std::uint64_t qHigh = high / divisor;
      rest = high % divisor;
      std::uint64_t low = (rest << 32) | (a.limb_[i] & 0xFFFFFFFFu);
      std::uint64_t qLow = low / divisor;
      rest = low % divisor;
      q.limb_[i] = (qHigh << 32) | qLow;
    }
  } else {
    for (int i = a.size_ - 1; i >= 0; --i) {
      Uint128 n = (Uint128{rest} << 64) | a.limb_[i];
      // Since rest is below the divisor, the quotient fits in 64 bits and the cast loses nothing.
      q.limb_[i] = static_cast<std::uint64_t>(n / divisor);
      rest = static_cast<std::uint64_t>(n % divisor);
    }
  }
  q.size_ = a.size_;
  q.trim();
  if (remainder != nullptr) *remainder = rest;
  return q;
}

Multiword divideWide(const Multiword& a, Uint128 divisor) {
  // Half a limb at a time, so that the running remainder (below the divisor) shifted up
  // by 32 bits still fits in 128.
  Multiword q;
  Uint128 rest = 0;
  for (int i = a.size_ - 1; i >= 0; --i) {
    std::uint64_t digits[2];
    for (int half = 1; half >= 0; --half) {
      Uint128 n = (rest << 32) | ((a.limb_[i] >> (32 * half)) & 0xFFFFFFFFu);
      digits[half] = static_cast<std::uint64_t>(n / divisor);
      rest = n % divisor;
    }
    // Each digit is below 2^32 because the remainder carried in was below the divisor, so the
    // halves join without overlap.
    q.limb_[i] = (digits[1] << 32) | digits[0];
  }
  q.size_ = a.size_;
  q.trim();
  return q;
}

Multiword shiftLeft(const Multiword& a, int bits) {
  Multiword r;
  if (a.size_ == 0) return r;
  int limbs = bits / 64;
  int rest = bits % 64;
  for (int i = 0; i < limbs; ++i) r.limb_[i] = 0;
  // Whole-limb shifts go apart because the general path would shift a limb right by 64, which C++
  // leaves undefined.
  if (rest == 0) {
    for (int i = 0; i < a.size_; ++i) r.limb_[i + limbs] = a.limb_[i];
    r.size_ = a.size_ + limbs;
    return r;
  }
  std::uint64_t carry = 0;
  for (int i = 0; i < a.size_; ++i) {
    r.limb_[i + limbs] = (a.limb_[i] << rest) | carry;
    carry = a.limb_[i] >> (64 - rest);
  }
  r.size_ = a.size_ + limbs;
  // Bits pushed out of the top limb need a limb of their own: 2^63 shifted by 1 leaves 0 and
  // carries 1.
  if (carry != 0) r.limb_[r.size_++] = carry;
  return r;
}

Multiword shiftRight(const Multiword& a, int bits) {
  Multiword r;
  int limbs = bits / 64;
  int rest = bits % 64;
  if (limbs >= a.size_) return r;
  int n = a.size_ - limbs;
  for (int i = 0; i < n; ++i) {
    std::uint64_t low = a.limb_[i + limbs] >> rest;
    // The vacated upper bits come from the next limb up, if there is one; testing rest avoids a
    // shift by 64.
    std::uint64_t high =
        (rest != 0 && i + limbs + 1 < a.size_) ? a.limb_[i + limbs + 1] << (64 - rest) : 0;
    r.limb_[i] = low | high;
  }
  r.size_ = n;
  r.trim();
  return r;
}

Multiword lowBits(const Multiword& a, int bits) {
  Multiword r;
  int limbs = bits / 64;
  int rest = bits % 64;
  int n = a.size_ < limbs ? a.size_ : limbs;
  for (int i = 0; i < n; ++i) r.limb_[i] = a.limb_[i];
  r.size_ = n;
  // The partly kept limb is masked: for 70 bits, limb 0 is copied whole and limb 1 keeps its low 6
  // bits. A number with no limb there is already complete.
  if (rest != 0 && limbs < a.size_) {
    r.limb_[limbs] = a.limb_[limbs] & ((std::uint64_t{1} << rest) - 1);
    r.size_ = limbs + 1;
  }
  r.trim();
  return r;
}

}  // namespace quentale
