// The message table, in order of message number, searched by halving.
#include "errors/message_table.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quentale {
namespace {

using Entry = std::pair<std::uint16_t, std::string_view>;

constexpr std::array kMessages = {
    Entry{0x1002, "Syntax error"},
    Entry{0x1003, "RETURN without GOSUB"},
    Entry{0x1004, "Out of DATA"},
    Entry{0x1005, "Illegal function call"},
    Entry{0x1006, "Overflow"},
    Entry{0x1007, "Out of memory"},
    Entry{0x1009, "Subscript out of range"},
    Entry{0x100A, "Duplicate definition"},
    Entry{0x100B, "Division by zero"},
    Entry{0x100D, "Type mismatch"},
    Entry{0x100E, "Out of string space"},
    Entry{0x1010, "String formula too complex"},
    Entry{0x1013, "No RESUME"},
    Entry{0x1014, "RESUME without error"},
    Entry{0x1018, "Device timeout"},
    Entry{0x1019, "Device fault"},
    Entry{0x101B, "Out of paper"},
    Entry{0x1027, "CASE ELSE expected"},
    Entry{0x1028, "Variable required"},
    Entry{0x1032, "FIELD overflow"},
    Entry{0x1033, "Internal error"},
    Entry{0x1034, "Bad file name or number"},
    Entry{0x1035, "File not found"},
    Entry{0x1036, "Bad file mode"},
    Entry{0x1037, "File already open"},
    Entry{0x1038, "FIELD statement active"},
    Entry{0x1039, "Device I/O error"},
    Entry{0x103A, "File already exists"},
    Entry{0x103B, "Bad record length"},
    Entry{0x103D, "Disk full"},
    Entry{0x103E, "Input past end of file"},
    Entry{0x103F, "Bad record number"},
    Entry{0x1040, "Bad file name"},
    Entry{0x1043, "Too many files"},
    Entry{0x1044, "Device unavailable"},
    Entry{0x1045, "Communication-buffer overflow"},
    Entry{0x1046, "Permission denied"},
    Entry{0x1047, "Disk not ready"},
    Entry{0x1048, "Disk-media error"},
    Entry{0x1049, "Advanced feature unavailable"},
    Entry{0x104A, "Rename across disks"},
    Entry{0x104B, "Path/File access error"},
    Entry{0x104C, "Path not found"},
    Entry{0x10FF, "Unprintable error"},
    Entry{0x8000, "Redo from start"},
    Entry{0x8001, "Bytes free\r"},
    Entry{0x8006, "Random-number seed (-32768 to 32767)"},
    Entry{0x8007, "Hit any key to return to system"},
    Entry{0x8008, " in "},
    Entry{0x8009, " of "},
    Entry{0x800A, "line "},
    Entry{0x800B, "module "},
    Entry{0x800C, " at address "},
    Entry{0x800D, "*Break*"},
    Entry{0x9000, "String space corrupt"},
    Entry{0x9005, "Error in EXE file"},
    Entry{0x9006, "STOP"},
    Entry{0x9007, "Out of stack space"},
    Entry{0x9400, "No line number in "},
    Entry{0x9800, "Requires DOS 2.10 or later"},
    Entry{0x9801, "Error during run-time initialization"},
    Entry{0x9802, "Out of memory"},
    Entry{0x9803, "DOS memory-arena error"},
    Entry{0x9804, "Far heap corrupt"},
    Entry{0x9A00, "R6000\r\n- stack overflow\r\n"},
    Entry{0x9A02, "R6002\r\n- floating point not loaded\r\n"},
    Entry{0x9A03, "R6003\r\n- integer divide by 0\r\n"},
    Entry{0x9A08, "R6008\r\n- not enough space for arguments\r\n"},
    Entry{0x9A09, "R6009\r\n- not enough space for environment\r\n"},
    Entry{0x9A0C, "R6012\r\n- illegal near pointer use\r\n"},
    Entry{0x9A0D, "R6013\r\n- illegal far pointer use\r\n"},
    Entry{0x9A0E, "R6014\r\n- control-BREAK encountered\r\n"},
    Entry{0x9A0F, "R6015\r\n- unexpected interrupt\r\n"},
    Entry{0x9AFF, "\r\nrun-time error "},
};

constexpr bool byNumber(const Entry& entry, std::uint16_t number) {
  return entry.first < number;
}
static_assert(std::is_sorted(kMessages.begin(), kMessages.end(),
                             [](const Entry& a, const Entry& b) { return a.first < b.first; }));

}  // namespace

std::string_view lookupMessage(std::uint16_t number) {
  if (number >= 1 && number <= 255) number = static_cast<std::uint16_t>(0x1000 + number);
  auto found = std::lower_bound(kMessages.begin(), kMessages.end(), number, byNumber);
  if (found == kMessages.end() || found->first != number)
    return lookupMessage(message::kUnprintableError);
  return found->second;
}

}  // namespace quentale
