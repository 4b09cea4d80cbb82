// The three formats: their exact text for a short loan and at a fault, the number fields in
// each format's syntax, and long schedules written as CSV and JSON that parse back to the
// numbers of the table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "schedule/number_fields.h"
#include "schedule/schedule.h"
#include "support/float_unit_test.h"

namespace quentale {
namespace {

// Runs the whole schedule program in memory and checks its status, output and errors. Short loans
// and faults are compared with exact text, and the number fields are also called directly. For
// long schedules the table is the reference: tableRows cuts it into cells, split does the same for
// the CSV, and JsonParser builds a tree from the JSON. The cells are then compared one by one, as
// text for CSV and as numbers for JSON, since JSON writes some numbers differently.
class ScheduleFormats : public test_support::FloatUnitTest {};

// What one run leaves behind. The errors are the text runSchedule returns in its result, kept
// apart from the output so that a test can require either to be empty.
struct Outcome {
  int status;
  std::string output;
  std::string errors;
};

// The pointers borrow from words, which lives until runSchedule has returned; the Outcome holds
// its own strings.
Outcome run(const std::vector<std::string>& words) {
  std::vector<const char*> arguments;
  for (const std::string& word : words) arguments.push_back(word.c_str());
  MemoryOutput output;
  const ScheduleEnd end = runSchedule(arguments, output);
  return {end.status, output.text(), end.errors};
}

// At 12 percent a year a month costs 1 percent, so the first interest part is 1000 x 0.01 = 10 and
// the capital part 340.0221 - 10 = 330.0221. The last digits belong to the expected text too: the
// interest paid reads 9.999999 beside a part of 10, so a change in the precision or order of the
// sums can break this test.
TEST_F(ScheduleFormats, AShortLoanInEachFormat) {
  EXPECT_EQ(run({"1000", "12", "3"}).output,
            "Each monthly payment will be 340.0221\n"
            "\n"
            "       J     capital %      repaid % interest paid  capital part interest part"
            "  capital owed\n"
            "       1      97.05902      33.00221      9.999999      330.0221            10"
            "      669.9778\n"
            "       2      98.02961      66.33444      16.69981      333.3224      6.699768"
            "      336.6555\n"
            "       3       99.0099           100      20.06638      336.6556      3.366547"
            "             0\n");
  // CSV has no line for the payment, so each record repeats it in an eighth column. Lines end in
  // CR LF, the last one included.
  EXPECT_EQ(run({"--format=csv", "1000", "12", "3"}).output,
            "J,capitalPercent,repaidPercent,interestPaid,capitalPart,interestPart,capitalOwed,"
            "payment\r\n"
            "1,97.05902,33.00221,9.999999,330.0221,10,669.9778,340.0221\r\n"
            "2,98.02961,66.33444,16.69981,333.3224,6.699768,336.6555,340.0221\r\n"
            "3,99.0099,100,20.06638,336.6556,3.366547,0,340.0221\r\n");
  // The payment stands once, before the rows. A comma follows each row but the last, as JSON
  // allows none before the closing bracket.
  EXPECT_EQ(run({"--format=json", "1000", "12", "3"}).output,
            "{\"capital\": 1000, \"rate\": 12, \"payments\": 3, \"payment\": 340.0221, "
            "\"rows\": [\n"
            "{\"J\": 1, \"capitalPercent\": 97.05902, \"repaidPercent\": 33.00221, "
            "\"interestPaid\": 9.999999, \"capitalPart\": 330.0221, \"interestPart\": 10, "
            "\"capitalOwed\": 669.9778},\n"
            "{\"J\": 2, \"capitalPercent\": 98.02961, \"repaidPercent\": 66.33444, "
            "\"interestPaid\": 16.69981, \"capitalPart\": 333.3224, \"interestPart\": 6.699768, "
            "\"capitalOwed\": 336.6555},\n"
            "{\"J\": 3, \"capitalPercent\": 99.0099, \"repaidPercent\": 100, "
            "\"interestPaid\": 20.06638, \"capitalPart\": 336.6556, \"interestPart\": 3.366547, "
            "\"capitalOwed\": 0}\n"
            "]}\n");
}

TEST_F(ScheduleFormats, AFaultInThePaymentLeavesTheHeadingsAlone) {
  const std::string labels =
      "       J     capital %      repaid % interest paid  capital part interest part"
      "  capital owed\n";
  const std::string fault = "quentale-schedule: Overflow in the monthly payment\n";
  const Outcome table = run({"220000", "0", "360"});
  // The labels come alone: neither the payment line nor the blank line that normally precedes them
  // is written.
  EXPECT_EQ(table.output, labels);
  EXPECT_EQ(table.errors, fault);
  EXPECT_EQ(table.status, kScheduleFault);
  const Outcome csv = run({"--format=csv", "220000", "0", "360"});
  EXPECT_EQ(csv.output,
            "J,capitalPercent,repaidPercent,interestPaid,capitalPart,interestPart,capitalOwed,"
            "payment\r\n");
  EXPECT_EQ(csv.errors, fault);
  const Outcome json = run({"--format=json", "220000", "0", "360"});
  // The error member takes the place of both payment and rows, so the object is still complete
  // JSON.
  EXPECT_EQ(json.output,
            "{\"capital\": 220000, \"rate\": 0, \"payments\": 360, \"error\": \"Overflow\"}\n");
  EXPECT_EQ(json.errors, fault);
}

TEST_F(ScheduleFormats, AFaultInARowEndsTheRowsAndTheJsonStillCloses) {
  // At 1200 percent a year the interest is 100 percent a month: 10 on a capital of 10. The payment
  // goes entirely to interest and the capital never shrinks, so the rows go on until the fault at
  // payment 16384.
  const Outcome json = run({"--format=json", "10", "1200", "20000"});
  EXPECT_EQ(json.status, kScheduleFault);
  EXPECT_EQ(json.errors, "quentale-schedule: Overflow in payment 16384\n");
  // Only the end is compared, after 16383 rows. The interest paid is 16383 x 10 = 163830; the last
  // row has no comma, and the error follows the closed array.
  EXPECT_TRUE(json.output.ends_with(
      "{\"J\": 16383, \"capitalPercent\": 0, \"repaidPercent\": 0, \"interestPaid\": 163830, "
      "\"capitalPart\": 0, \"interestPart\": 10, \"capitalOwed\": 10}\n"
      "], \"error\": \"Overflow\"}\n"));
  const Outcome csv = run({"--format=csv", "220000", "-600", "20000"});
  EXPECT_EQ(csv.errors, "quentale-schedule: Overflow in payment 1\n");
  // The first CR LF must be the last two characters, which holds when the header is the only line.
  EXPECT_EQ(csv.output.find("\r\n"), csv.output.size() - 2) << "more than the header";
}

TEST_F(ScheduleFormats, NumberFieldsInEachSyntax) {
  struct Case {
    const char* name;
    Single value;
    std::string digits, column, json;
  };
  // Infinities and the NaN are built from their bits, because the sign of the NaN is part of what
  // is tested: with the sign bit set it prints as "-1.#IND".
  const Single kInfinity = Single::fromBits(0x7F800000);
  // A column is 13 characters wide, filled with blanks on the left. "-1.234567E-05" has exactly 13
  // and gets none.
  const Case cases[] = {
      {"zero", Single(0.0f), "0", "            0", "0"},
      {"negative zero", Single(-0.0f), "0", "            0", "0"},
      {"below one: a 0 before the point in JSON alone", Single(0.5f), ".5", "           .5",
       "0.5"},
      {"negative, below one", Single(-0.5f), "-.5", "          -.5", "-0.5"},
      {"exponent notation", Single(10000000.0f), "1E+07", "        1E+07", "1E+07"},
      {"the widest text", Single(-1.234567e-5f), "-1.234567E-05", "-1.234567E-05",
       "-1.234567E-05"},
      {"+infinity: a string in JSON", kInfinity, "1.#INF", "       1.#INF", "\"1.#INF\""},
      {"-infinity", Single::fromBits(0xFF800000), "-1.#INF", "      -1.#INF", "\"-1.#INF\""},
      {"the default NaN", Single::fromBits(0xFFC00000), "-1.#IND", "      -1.#IND",
       "\"-1.#IND\""},
  };
  // The strings are new for each case because the three functions add to the end of what they are
  // given.
  for (const Case& c : cases) {
    std::string digits, column, json;
    appendDigits(digits, c.value);
    appendColumn(column, c.value);
    appendJsonNumber(json, c.value);
    EXPECT_EQ(digits, c.digits) << c.name;
    EXPECT_EQ(column, c.column) << c.name;
    EXPECT_EQ(json, c.json) << c.name;
  }
  // J in its digits, where the number text would give 1E+07.
  std::string j;
  appendWhole(j, 10000004);
  EXPECT_EQ(j, "10000004");
}

// --- Reading the formats back -----------------------------------------------------------

std::vector<std::string> split(const std::string& text, const std::string& separator) {
  // A text with n separators gives n + 1 parts, so one that ends in a separator has an empty last
  // part: "a\r\nb\r\n" gives "a", "b" and "". The callers rely on this to check the final line
  // end. The separator must not be empty, or the search would never advance.
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(separator, from)) != std::string::npos;
       from = at + separator.size())
    parts.push_back(text.substr(from, at - from));
  parts.push_back(text.substr(from));
  return parts;
}

// A JSON value as RFC 8259 has it, numbers kept as their text; a parse that fails throws.
struct JsonValue {
  enum class Kind { Number, String, Array, Object } kind = Kind::Number;
  std::string text;               // a number's or a string's
  std::vector<JsonValue> items;    // an array's items, or an object's members' values
  std::vector<std::string> names;  // an object's members' names, in order
};

// A recursive-descent parser: at_ is the next unread character, and each parse method leaves it
// just after what it read. It is strict about commas and numbers, so that output a real JSON
// reader would reject fails the test.
class JsonParser {
 public:
  explicit JsonParser(const std::string& text) : text_(text) {}
  JsonValue document() {
    JsonValue value = parseValue();
    skipBlanks();
    // Blanks may follow the value, such as the line feed the schedule ends with; anything else is
    // an error.
    if (at_ != text_.size()) fail("text after the document");
    return value;
  }

 private:
  [[noreturn]] void fail(const std::string& what) {
    // Nothing here catches this, so GoogleTest reports the exception as a failure of the running
    // test, with the position in its text.
    throw std::runtime_error(what + " at " + std::to_string(at_));
  }
  void skipBlanks() {
    while (at_ < text_.size() && std::string_view(" \t\r\n").find(text_[at_]) != std::string::npos)
      ++at_;
  }
  void expect(char c) {
    skipBlanks();
    if (at_ >= text_.size() || text_[at_] != c) fail(std::string("no '") + c + "'");
    ++at_;
  }
  // Looks without consuming: blanks are skipped, but the character itself is left for expect or a
  // parse method.
  bool next(char c) {
    skipBlanks();
    return at_ < text_.size() && text_[at_] == c;
  }
  std::string parseString() {
    expect('"');
    std::string out;
    while (at_ < text_.size() && text_[at_] != '"') {
      // The backslash is dropped and the character after it kept as it stands, so an escaped quote
      // does not end the string.
      if (text_[at_] == '\\') ++at_;
      out += text_[at_++];
    }
    // The loop also stops at the end of the text; a string without its closing quote fails here.
    expect('"');
    return out;
  }
  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  std::string parseNumber() {
    const std::size_t start = at_;
    auto digits = [&] {
      const std::size_t from = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      return at_ - from;
    };
    // At the end of the text this reads the null character a std::string ends with, which matches
    // nothing, and the number fails below for want of digits.
    if (text_[at_] == '-') ++at_;
    if (at_ < text_.size() && text_[at_] == '0') {
      // A leading zero stands alone: "007" stops after its first 0, and the caller then fails on
      // the next 0. A number such as "-.5" reaches the digit check instead and fails, which is how
      // a zero missing before the point is caught.
      ++at_;
    } else if (digits() == 0) {
      fail("no digits");
    }
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (digits() == 0) fail("no digits after the point");
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (digits() == 0) fail("no exponent digits");
    }
    // The text is kept, not a converted value, so that a caller can compare either the digits or
    // the number.
    return text_.substr(start, at_ - start);
  }
  // The first character after the blanks decides the kind. Whatever is not a string, array or
  // object is parsed as a number, so true, false and null are refused.
  JsonValue parseValue() {
    JsonValue value;
    if (next('"')) {
      value.kind = JsonValue::Kind::String;
      value.text = parseString();
    } else if (next('[')) {
      value.kind = JsonValue::Kind::Array;
      expect('[');
      if (!next(']')) {
        // next only sees the comma and expect consumes it; the ", true" lets the condition go on.
        // A value must then follow, so "[1,]" fails.
        do value.items.push_back(parseValue());
        while (next(',') && (expect(','), true));
      }
      expect(']');
    } else if (next('{')) {
      value.kind = JsonValue::Kind::Object;
      expect('{');
      if (!next('}')) {
        do {
          std::string name = parseString();
          expect(':');
          // Name and value are added in the same pass, which keeps names[i] and items[i] the two
          // halves of one member.
          value.names.push_back(std::move(name));
          value.items.push_back(parseValue());
        } while (next(',') && (expect(','), true));
      }
      expect('}');
    } else {
      value.text = parseNumber();
    }
    return value;
  }

  // Only a reference: the text must live as long as the parser. The values returned hold copies
  // and may outlive both.
  const std::string& text_;
  std::size_t at_ = 0;
};

// The table's rows as the texts of their columns, J first.
std::vector<std::vector<std::string>> tableRows(const std::string& table, std::string& payment) {
  std::vector<std::string> lines = split(table, "\n");
  // EXPECT rather than ASSERT, which GoogleTest allows only in functions that return void.
  EXPECT_TRUE(lines.size() >= 3 && lines.back().empty());
  const std::string heading = "Each monthly payment will be";
  EXPECT_TRUE(lines[0].starts_with(heading)) << lines[0];
  payment = lines[0].substr(heading.size());
  // One blank is dropped if the number has one before it, since the CSV field and the JSON number
  // have none.
  if (!payment.empty() && payment[0] == ' ') payment.erase(0, 1);
  std::vector<std::vector<std::string>> rows;
  // Rows start at index 3, after the payment, the blank line and the labels. The last part is the
  // empty one after the final line feed, which i + 1 leaves out.
  for (std::size_t i = 3; i + 1 < lines.size(); ++i) {
    std::istringstream fields(lines[i]);
    std::vector<std::string> row;
    for (std::string field; fields >> field;) row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

// The same number, or the same text where there is no number ("1.#INF").
void expectSameNumber(const std::string& table, const JsonValue& json, const std::string& where) {
  // These must be settled before strtod, which would stop at the "#" and read both "1.#INF" and
  // "1.#IND" as 1.
  if (table.find('#') != std::string::npos) {
    EXPECT_EQ(json.kind, JsonValue::Kind::String) << where;
    EXPECT_EQ(json.text, table) << where;
    return;
  }
  EXPECT_EQ(json.kind, JsonValue::Kind::Number) << where;
  // Values are compared because the texts may differ: the table's ".5" is "0.5" in JSON.
  EXPECT_EQ(std::strtod(json.text.c_str(), nullptr), std::strtod(table.c_str(), nullptr))
      << where << ": " << json.text << " beside " << table;
}

TEST_F(ScheduleFormats, CsvAndJsonParseBackToTheTablesNumbers) {
  const std::vector<std::vector<std::string>> loans = {
      {"220000", "8.2", "360"},     // the example, with a point before some digits
      {"1E-3", "-6", "240"},        // tiny amounts in exponent notation, negative interest
      {"3E7", "12.5", "600"},       // amounts beyond 7 digits before the point
      {"5000", "-3600", "25"},      // a base below zero: signs that alternate
  };
  for (const std::vector<std::string>& loan : loans) {
    const std::string name = loan[0] + " " + loan[1] + " " + loan[2];
    std::string payment;
    const auto table = tableRows(run(loan).output, payment);
    // One row for each payment; this also shows that the run met no fault on the way.
    ASSERT_EQ(table.size(), std::stoul(loan[2])) << name;

    std::vector<std::string> csvWords = loan;
    csvWords.insert(csvWords.begin(), "--format=csv");
    std::vector<std::string> records = split(run(csvWords).output, "\r\n");
    // The empty part after the last CR LF proves the line end is there; it is then removed so that
    // it does not count as a record.
    ASSERT_TRUE(records.back().empty()) << name << ": the last record ends in CR LF";
    records.pop_back();
    ASSERT_EQ(records.size(), table.size() + 1) << name;
    EXPECT_EQ(records[0],
              "J,capitalPercent,repaidPercent,interestPaid,capitalPart,interestPart,capitalOwed,"
              "payment");
    for (std::size_t i = 0; i < table.size(); ++i) {
      std::vector<std::string> expected = table[i];
      expected.push_back(payment);
      // CSV fields must equal the table's texts exactly, ".5" without a zero included, with the
      // payment as the eighth field.
      EXPECT_EQ(split(records[i + 1], ","), expected) << name << ", record " << i + 1;
    }

    std::vector<std::string> jsonWords = loan;
    jsonWords.insert(jsonWords.begin(), "--format=json");
    // The output is a temporary that lives to the end of this statement, long enough for the
    // parser that refers to it.
    const JsonValue document = JsonParser(run(jsonWords).output).document();
    ASSERT_EQ(document.kind, JsonValue::Kind::Object) << name;
    const std::vector<std::string>& members = document.names;
    // ASSERT, because items 2, 3 and 4 are read by index below.
    ASSERT_EQ(members.size(), 5u) << name;
    const char* names[] = {"capital", "rate", "payments", "payment", "rows"};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(members[i], names[i]) << name;
    EXPECT_EQ(document.items[2].text, loan[2]) << name;
    expectSameNumber(payment, document.items[3], name + ", the payment");
    const std::vector<JsonValue>& rows = document.items[4].items;
    ASSERT_EQ(rows.size(), table.size()) << name;
    // The CSV header supplies the names for the JSON rows too, so the two formats cannot drift
    // apart. Its first seven are used; the eighth, payment, belongs to the JSON document itself.
    const std::vector<std::string> header = split(records[0], ",");
    for (std::size_t i = 0; i < rows.size(); ++i) {
      ASSERT_EQ(rows[i].names.size(), 7u) << name;
      for (std::size_t column = 0; column < 7; ++column) {
        const std::string where = name + ", row " + std::to_string(i + 1) + " " + header[column];
        EXPECT_EQ(rows[i].names[column], header[column]) << where;
        expectSameNumber(table[i][column], rows[i].items[column], where);
      }
    }
  }
}

TEST_F(ScheduleFormats, RefusalsHelpAndVersion) {
  const Outcome refused = run({"--format=csv", "abc", "8.2", "360"});
  EXPECT_EQ(refused.status, kScheduleRefused);
  // Although CSV was asked for, not even its header is written.
  EXPECT_EQ(refused.output, "") << "a refusal writes nothing on the output";
  EXPECT_EQ(refused.errors,
            "quentale-schedule: CAPITAL 'abc': not a number\n"
            "Usage: quentale-schedule [--format=table|csv|json|svg] CAPITAL RATE PAYMENTS\n");
  const Outcome help = run({"--help"});
  EXPECT_EQ(help.status, kScheduleDone);
  EXPECT_TRUE(help.output.starts_with(
      "Usage: quentale-schedule [--format=table|csv|json|svg] CAPITAL RATE PAYMENTS\n\n"));
  // Help is asked for, so it goes to the output with the status of success, and the errors stay
  // empty.
  EXPECT_NE(help.output.find("quentale-schedule(1)"), std::string::npos);
  EXPECT_EQ(help.errors, "");
  // The version is joined to its neighbours by the compiler, so QUENTALE_VERSION must be defined
  // as a string literal.
  EXPECT_EQ(run({"--version"}).output, "quentale-schedule " QUENTALE_VERSION "\n");
}

}  // namespace
}  // namespace quentale
