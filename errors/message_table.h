// The message table: every fixed message of the console services, by number. An error
// code from 256 up is a message number of its own (error_code, beside the error value).
#pragma once

#include <cstdint>
#include <string_view>

namespace quentale {

namespace message {
inline constexpr std::uint16_t kRedoFromStart = 0x8000;
inline constexpr std::uint16_t kHitAnyKey = 0x8007;
inline constexpr std::uint16_t kIn = 0x8008;
inline constexpr std::uint16_t kModule = 0x800B;
inline constexpr std::uint16_t kAtAddress = 0x800C;
inline constexpr std::uint16_t kLineNumberFragment = 0x9400;
inline constexpr std::uint16_t kStartUpFailures = 0x9800;
inline constexpr std::uint16_t kFatalPrefix = 0x9AFF;
inline constexpr std::uint16_t kUnprintableError = 0x10FF;
}  // namespace message

// The text of a message number; 1 to 255 stand for run-time error n (message 0x1000 + n).
// A number without a text gives "Unprintable error".
std::string_view lookupMessage(std::uint16_t number);

}  // namespace quentale
