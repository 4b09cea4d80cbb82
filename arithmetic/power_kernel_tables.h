// The first pass of the power kernels works from constants and table entries committed
// as limbs (power_kernel_tables.cpp), so that no run of the program spends time making
// them; a test computes them again, as the longer passes compute theirs, and compares.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quentale::first_kernel_pass {

// Each value takes kStride limbs, least significant first: four of the value, then its
// sign (1 for negative). The limbs start with the number of coefficients of each of the
// two series, then hold ln 2, 1 / ln 2 and the guarded ln 2, the coefficients of the
// logarithm's series and of the exponential's, and the entries of the logarithm's table
// and of the exponential's coarse and fine tables.
constexpr int kStride = 5;

// The committed limbs.
std::span<const std::uint64_t> committedLimbs();

// The same limbs, computed as the longer passes compute theirs.
std::vector<std::uint64_t> computedLimbs();

}  // namespace quentale::first_kernel_pass
