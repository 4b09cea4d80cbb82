// The 128-bit unsigned integer of the compiler: it holds the exact product of two 64-bit
// significands, and every rounding of the arithmetic starts from it or from 64 bits.
#pragma once

namespace quentale {

__extension__ typedef unsigned __int128 Uint128;

}  // namespace quentale
