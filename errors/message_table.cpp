// The message table, in order of message number, searched by halving.
#include "errors/message_table.h"

#include <algorithm>
#include <array>

namespace quentale {
namespace {

// MessageTable: pairs of a message number and its text, in order of number.
struct Message {
  // The search key. Keep it unique as well as ascending: of two entries with equal numbers the
  // search would reach only the first.
  std::uint16_t number;
  // Views a string literal, which lives as long as the program, so callers may keep what
  // lookupMessage returns without copying it.
  std::string_view text;
};
using MessageTable = std::array<Message, 74>;

// The array size must change with the entries. One entry too many does not compile; one too few
// leaves a last element numbered 0, which breaks the order and fails the assertion below.
constexpr MessageTable kMessageTable = {{
    {0x1002, "Syntax error"},
    {0x1003, "RETURN without GOSUB"},
    {0x1004, "Out of DATA"},
    {0x1005, "Illegal function call"},
    {0x1006, "Overflow"},
    {0x1007, "Out of memory"},
    {0x1009, "Subscript out of range"},
    {0x100A, "Duplicate definition"},
    {0x100B, "Division by zero"},
    {0x100D, "Type mismatch"},
    {0x100E, "Out of string space"},
    {0x1010, "String formula too complex"},
    {0x1013, "No RESUME"},
    {0x1014, "RESUME without error"},
    {0x1018, "Device timeout"},
    {0x1019, "Device fault"},
    {0x101B, "Out of paper"},
    {0x1027, "CASE ELSE expected"},
    {0x1028, "Variable required"},
    {0x1032, "FIELD overflow"},
    {0x1033, "Internal error"},
    {0x1034, "Bad file name or number"},
    {0x1035, "File not found"},
    {0x1036, "Bad file mode"},
    {0x1037, "File already open"},
    {0x1038, "FIELD statement active"},
    {0x1039, "Device I/O error"},
    {0x103A, "File already exists"},
    {0x103B, "Bad record length"},
    {0x103D, "Disk full"},
    {0x103E, "Input past end of file"},
    {0x103F, "Bad record number"},
    {0x1040, "Bad file name"},
    {0x1043, "Too many files"},
    {0x1044, "Device unavailable"},
    {0x1045, "Communication-buffer overflow"},
    {0x1046, "Permission denied"},
    {0x1047, "Disk not ready"},
    {0x1048, "Disk-media error"},
    {0x1049, "Advanced feature unavailable"},
    {0x104A, "Rename across disks"},
    {0x104B, "Path/File access error"},
    {0x104C, "Path not found"},
    {0x10FF, "Unprintable error"},
    {0x8000, "Redo from start"},
    {0x8001, "Bytes free\r"},
    {0x8006, "Random-number seed (-32768 to 32767)"},
    {0x8007, "Hit any key to return to system"},
    {0x8008, " in "},
    {0x8009, " of "},
    {0x800A, "line "},
    {0x800B, "module "},
    {0x800C, " at address "},
    {0x800D, "*Break*"},
    {0x9000, "String space corrupt"},
    {0x9005, "Error in EXE file"},
    {0x9006, "STOP"},
    {0x9007, "Out of stack space"},
    {0x9400, "No line number in "},
    {0x9800, "Requires DOS 2.10 or later"},
    {0x9801, "Error during run-time initialization"},
    {0x9802, "Out of memory"},
    {0x9803, "DOS memory-arena error"},
    {0x9804, "Far heap corrupt"},
    {0x9A00, "R6000\r\n- stack overflow\r\n"},
    {0x9A02, "R6002\r\n- floating point not loaded\r\n"},
    {0x9A03, "R6003\r\n- integer divide by 0\r\n"},
    {0x9A08, "R6008\r\n- not enough space for arguments\r\n"},
    {0x9A09, "R6009\r\n- not enough space for environment\r\n"},
    {0x9A0C, "R6012\r\n- illegal near pointer use\r\n"},
    {0x9A0D, "R6013\r\n- illegal far pointer use\r\n"},
    {0x9A0E, "R6014\r\n- control-BREAK encountered\r\n"},
    {0x9A0F, "R6015\r\n- unexpected interrupt\r\n"},
    {0x9AFF, "\r\nrun-time error "},
}};

// std::lower_bound passes the table entry first and the number sought second, so the two
// parameters cannot change places.
constexpr bool byNumber(const Message& message, std::uint16_t number) {
  return message.number < number;
}
// Halving finds entries only in a sorted table, so a new message put in the wrong place stops the
// build instead of making lookups miss.
static_assert(std::is_sorted(kMessageTable.begin(), kMessageTable.end(),
                             [](const Message& a, const Message& b) { return a.number < b.number; }));

}  // namespace

std::string_view lookupMessage(std::uint16_t number) {
  // Error 11 becomes 0x100B, "Division by zero", and 255 becomes 0x10FF, the fallback text itself.
  // 0 is left as it is and matches no entry.
  if (number >= 1 && number <= 255) number = static_cast<std::uint16_t>(0x1000 + number);
  auto found = std::lower_bound(kMessageTable.begin(), kMessageTable.end(), number, byNumber);
  // The search gives the first entry not below the number, so a gap lands on its neighbour: error
  // 8 becomes 0x1008 and stops at 0x1009. Above 0x9AFF it gives the end, which must be tested
  // before the entry is read. The fallback calls this function again and ends there only because
  // 0x10FF is in the table; without that entry it would never return.
  if (found == kMessageTable.end() || found->number != number)
    return lookupMessage(message::kUnprintableError);
  return found->text;
}

}  // namespace quentale
