// The chart: the example loan's document read back as XML (its bars, its texts in the
// program's digits, what a self-contained document may not hold), the bars of several
// payments beyond 1200, the longest chart's size, faults, outside text, and the scales.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "schedule/chart_drawing.h"
#include "schedule/chart_scales.h"
#include "schedule/formats.h"
#include "schedule/schedule.h"
#include "support/float_unit_test.h"

namespace quentale {
namespace {

class SvgChart : public test_support::FloatUnitTest {};

struct Outcome {
  int status;
  std::string output;
  std::string errors;
};

Outcome run(std::vector<std::string> words) {
  words.insert(words.begin(), "--format=svg");
  std::vector<const char*> arguments;
  for (const std::string& word : words) arguments.push_back(word.c_str());
  MemoryOutput output;
  const ScheduleEnd end = runSchedule(arguments, output);
  return {end.status, output.text(), end.errors};
}

// --- A strict reader of well-formed XML (elements, attributes, text, references) ---------

struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;  // the text directly inside it, references resolved
  int depth = 0;
};

class XmlReader {
 public:
  explicit XmlReader(const std::string& document) : in_(document) {}

  // Every element in document order; a document that is not well-formed fails the test.
  std::vector<Element> read() {
    expect("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    element(0);
    while (at_ < in_.size() && in_[at_] == '\n') ++at_;
    EXPECT_EQ(at_, in_.size()) << "more after the root element";
    return elements_;
  }

 private:
  void expect(std::string_view text) {
    ASSERT_EQ(in_.compare(at_, text.size(), text), 0) << "expected " << text << " at " << at_;
    at_ += text.size();
  }

  std::string name() {
    const std::size_t from = at_;
    while (at_ < in_.size() && (std::isalnum(static_cast<unsigned char>(in_[at_])) ||
                                in_[at_] == '-' || in_[at_] == ':' || in_[at_] == '_'))
      ++at_;
    EXPECT_GT(at_, from) << "a name expected at " << from;
    return in_.substr(from, at_ - from);
  }

  // Character data up to `stop`, its references resolved; no markup character nor a
  // character XML forbids may stand in it.
  std::string characters(char stop) {
    std::string text;
    for (; at_ < in_.size() && in_[at_] != stop; ++at_) {
      const auto c = static_cast<unsigned char>(in_[at_]);
      EXPECT_TRUE(c >= 32 || c == '\n' || c == '\t') << "control character at " << at_;
      EXPECT_TRUE(c < 128) << "the document is ASCII";
      EXPECT_NE(in_[at_], '<') << "a bare < at " << at_;
      if (in_[at_] != '&') {
        text += in_[at_];
        continue;
      }
      static const std::map<std::string, char> kReferences = {
          {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
      const std::size_t end = in_.find(';', at_);
      const auto found = kReferences.find(in_.substr(at_, end - at_ + 1));
      EXPECT_NE(found, kReferences.end()) << "an unknown reference at " << at_;
      if (found == kReferences.end()) return text;
      text += found->second;
      at_ = end;
    }
    return text;
  }

  void element(int depth) {
    expect("<");
    Element e;
    e.name = name();
    e.depth = depth;
    while (in_[at_] == ' ') {
      ++at_;
      const std::string attribute = name();
      expect("=\"");
      EXPECT_FALSE(e.attributes.contains(attribute)) << "attribute repeated: " << attribute;
      e.attributes[attribute] = characters('"');
      expect("\"");
    }
    const std::size_t index = elements_.size();
    elements_.push_back(e);
    if (in_.compare(at_, 2, "/>") == 0) {
      at_ += 2;
      return;
    }
    expect(">");
    while (!::testing::Test::HasFatalFailure() && at_ < in_.size()) {
      elements_[index].text += characters('<');
      if (in_.compare(at_, 2, "</") == 0) break;
      element(depth + 1);
    }
    expect("</" + e.name + ">");
  }

  const std::string& in_;
  std::size_t at_ = 0;
  std::vector<Element> elements_;
};

std::vector<Element> readXml(const std::string& document) {
  return XmlReader(document).read();
}

std::vector<const Element*> named(const std::vector<Element>& elements, std::string_view name,
                                  std::string_view elementClass = {}) {
  std::vector<const Element*> found;
  for (const Element& e : elements) {
    if (e.name != name) continue;
    const auto c = e.attributes.find("class");
    if (elementClass.empty() || (c != e.attributes.end() && c->second == elementClass))
      found.push_back(&e);
  }
  return found;
}

// The CSV's record for payment J, as the chart's title of that payment gives it.
std::string titleFromCsv(const std::string& csv, std::uint32_t j) {
  std::size_t at = 0;
  for (std::uint32_t line = 0; line < j; ++line) at = csv.find("\r\n", at) + 2;
  std::vector<std::string> fields;
  const std::string record = csv.substr(at, csv.find("\r\n", at) - at);
  for (std::size_t from = 0, end = 0; end != std::string::npos; from = end + 1) {
    end = record.find(',', from);
    fields.push_back(record.substr(from, end - from));
  }
  return "Payment " + fields[0] + ": capital part " + fields[4] + ", interest part " + fields[5] +
         ", capital owed " + fields[6];
}

TEST_F(SvgChart, TheExampleLoanIsAWellFormedSelfContainedChartOf360Bars) {
  const Outcome chart = run({"220000", "8.2", "360"});
  ASSERT_EQ(chart.status, kScheduleDone) << chart.errors;
  const std::vector<Element> elements = readXml(chart.output);
  ASSERT_FALSE(HasFatalFailure());
  const Element& root = elements.front();
  EXPECT_EQ(root.name, "svg");
  EXPECT_EQ(root.attributes.at("xmlns"), "http://www.w3.org/2000/svg");
  EXPECT_EQ(root.attributes.at("viewBox"), "0 0 800 450");
  EXPECT_FALSE(root.attributes.contains("width") || root.attributes.contains("height"));

  // For screen readers, the first children; for the eye, the heading.
  ASSERT_GE(elements.size(), 3u);
  EXPECT_EQ(elements[1].name, "title");
  EXPECT_EQ(elements[1].text,
            "Repayment schedule. Capital 220000, interest rate 8.2 %, 360 monthly payments. "
            "Each monthly payment will be 1645.06");
  EXPECT_EQ(elements[2].name, "desc");
  std::vector<std::string> texts;
  for (const Element* text : named(elements, "text")) texts.push_back(text->text);
  for (const char* wanted :
       {"Capital 220000, interest rate 8.2 %, 360 monthly payments",
        "Each monthly payment will be 1645.06", "Payment number", "Parts of the payment",
        "Capital owed", "capital part", "interest part", "capital owed"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), wanted), texts.end()) << wanted;

  // One bar for each payment, each titled with its amounts, the first and the last as the
  // CSV gives them.
  const std::vector<const Element*> bars = named(elements, "g", "bar");
  ASSERT_EQ(bars.size(), 360u);
  const std::string csv = [] {
    MemoryOutput output;
    const char* words[] = {"--format=csv", "220000", "8.2", "360"};
    runSchedule(words, output);
    return output.text();
  }();
  const std::vector<const Element*> titles = named(elements, "title");
  ASSERT_EQ(titles.size(), 361u);
  EXPECT_EQ(titles[1]->text, titleFromCsv(csv, 1));
  EXPECT_EQ(titles[1]->text,
            "Payment 1: capital part 141.7265, interest part 1503.333, capital owed 219858.3");
  EXPECT_EQ(titles[360]->text, titleFromCsv(csv, 360));
  EXPECT_EQ(titles[360]->text,
            "Payment 360: capital part 1633.895, interest part 11.16492, capital owed 0");

  // Self-contained, and no text smaller than 12 units of the 800 by 450 box.
  for (const Element& e : elements) {
    EXPECT_NE(e.name, "script");
    EXPECT_NE(e.name, "image");
    EXPECT_NE(e.name, "use");
    for (const auto& [attribute, value] : e.attributes) {
      EXPECT_FALSE(attribute.ends_with("href")) << e.name;
      EXPECT_FALSE(attribute.starts_with("on")) << e.name << " " << attribute;
      if (attribute == "font-size") {
        EXPECT_GE(std::stod(value), 12) << e.name;
      }
    }
    if (e.name == "style") {
      EXPECT_EQ(e.text.find("url("), std::string::npos);
      EXPECT_EQ(e.text.find("@import"), std::string::npos);
      EXPECT_EQ(e.text.find("@font-face"), std::string::npos);
    }
  }
}

// The geometry of a chart's parts: every rect and every end of the owed line inside the
// plot, the parts filling a good share of it (the scales fixed at the start hold the bars
// without cutting them or leaving them small).
void expectBarsInsideThePlot(const std::vector<Element>& elements, const std::string& loan) {
  double highest = kPlotBottom;
  double lowest = kPlotTop;
  for (const char* part : {"c", "i"}) {
    for (const Element* rect : named(elements, "rect", part)) {
      const double y = std::stod(rect->attributes.at("y"));
      const double height = std::stod(rect->attributes.at("height"));
      if (rect->depth != 2) continue;  // a legend's swatch, not a bar's part
      EXPECT_GE(y, kPlotTop) << loan;
      EXPECT_LE(y + height, kPlotBottom + 0.01) << loan;
      EXPECT_GT(height, 0) << loan;
      highest = std::min(highest, y);
      lowest = std::max(lowest, y + height);
    }
  }
  EXPECT_GT(lowest - highest, 0.5 * (kPlotBottom - kPlotTop)) << loan;
  // A bar reaches the frame only where its scale's zero is: elsewhere it was cut.
  double zero = -1;
  for (const Element* text : named(elements, "text")) {
    if (text->attributes.at("x") == "82" && text->text == "0")
      zero = std::stod(text->attributes.at("y")) - 4;
  }
  EXPECT_TRUE(highest > kPlotTop || zero == kPlotTop) << loan << ": cut at the top";
  EXPECT_TRUE(lowest < kPlotBottom || zero == kPlotBottom) << loan << ": cut at the bottom";
}

TEST_F(SvgChart, TheScalesHoldEveryLoansBars) {
  const std::vector<std::vector<std::string>> loans = {
      {"220000", "8.2", "360"},  {"100000", "-6", "120"},   {"-5000", "3", "24"},
      {"1000", "12", "1"},       {"1E30", "15", "1200"},    {"1E-20", "0.0001", "48"},
      {"220000", "8.2", "1201"}, {"250000", "1", "100000"},
  };
  for (const auto& loan : loans) {
    const std::string shown = loan[0] + " " + loan[1] + " " + loan[2];
    const Outcome chart = run(loan);
    ASSERT_EQ(chart.status, kScheduleDone) << shown << ": " << chart.errors;
    const std::vector<Element> elements = readXml(chart.output);
    ASSERT_FALSE(HasFatalFailure()) << shown;
    expectBarsInsideThePlot(elements, shown);
  }
}

TEST_F(SvgChart, BeyondTwelveHundredPaymentsABarStandsForWholeYears) {
  struct Case {
    std::uint32_t payments, perBar;
  };
  const Case cases[] = {{1, 1},      {1200, 1},   {1201, 12},       {14400, 12},
                        {14401, 24}, {28801, 36}, {16777216, 13992}};
  for (const Case& c : cases) {
    EXPECT_EQ(paymentsPerBar(c.payments), c.perBar) << c.payments;
    EXPECT_LE((c.payments + c.perBar - 1) / c.perBar, kMostBars) << c.payments;
  }

  // 1201 payments: 100 bars of a year and a last one of the one payment left.
  const Outcome chart = run({"220000", "8.2", "1201"});
  const std::vector<Element> elements = readXml(chart.output);
  ASSERT_FALSE(HasFatalFailure());
  const std::vector<const Element*> bars = named(elements, "g", "bar");
  EXPECT_EQ(bars.size(), 101u);
  const std::vector<const Element*> titles = named(elements, "title");
  ASSERT_EQ(titles.size(), 102u);
  EXPECT_EQ(titles[1]->text, "Payments 1 to 12, years 1 to 1: capital owed after them 219994.8");
  EXPECT_EQ(titles[101]->text,
            "Payments 1201 to 1201, years 101 to 101: capital owed after them 0");
  bool years = false;
  for (const Element* text : named(elements, "text")) years |= text->text == "Year";
  EXPECT_TRUE(years);
}

// The longest chart at its largest: 16777216 payments, and 1200 bars of one payment, every
// amount with the widest number text there is: at most 1 MB, whatever the loan.
TEST_F(SvgChart, TheLargestChartsStayWithinAMegabyte) {
  for (const std::uint32_t count : {1200u, kMostPayments}) {
    MemoryOutput output;
    const std::unique_ptr<ScheduleWriter> chart = makeSvgWriter(output);
    const std::string typed(255, '&');  // the longest answer, escaped at its widest
    const Single widest = Single(-1.234567e-5f);
    chart->start({Single(-1e-5f), Single(8.2f), Single(static_cast<float>(count))},
                 {typed, typed, typed});
    chart->payment(widest);
    for (std::uint32_t j = 1; j <= count; ++j)
      chart->row({j, widest, widest, widest, widest, widest, widest});
    chart->finish("Overflow");
    EXPECT_LE(output.text().size(), 1'000'000u) << count;
    const std::vector<Element> elements = readXml(output.text());
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(named(elements, "g", "bar").size(), 1200u);
  }
}

TEST_F(SvgChart, AFaultLeavesTheBarsBeforeItAndClosesTheDocument) {
  struct Case {
    std::vector<std::string> loan;
    std::size_t bars;
    std::string message;
  };
  const Case cases[] = {
      {{"220000", "0", "360"}, 0, "Overflow in the monthly payment"},
      {{"220000", "-600", "20000"}, 0, "Overflow in payment 1"},
      // 16383 payments in bars of 24: 682 whole ones and the 15 payments before the fault.
      {{"10", "1200", "20000"}, 683, "Overflow in payment 16384"},
  };
  for (const Case& c : cases) {
    const Outcome chart = run(c.loan);
    EXPECT_EQ(chart.status, kScheduleFault) << c.message;
    EXPECT_EQ(chart.errors, "quentale-schedule: " + c.message + "\n");
    const std::vector<Element> elements = readXml(chart.output);
    ASSERT_FALSE(HasFatalFailure()) << c.message;
    EXPECT_EQ(named(elements, "g", "bar").size(), c.bars) << c.message;
    const std::vector<const Element*> fault = named(elements, "text", "fault");
    ASSERT_EQ(fault.size(), 1u) << c.message;
    EXPECT_EQ(fault[0]->text, c.message);
  }
}

TEST_F(SvgChart, AnswersAsTypedAreEscaped) {
  // "&H" begins a hexadecimal answer, and blanks and tabs stand where the dialogue allows them.
  const Outcome chart = run({"&H3E8", "1\t2", " 12 "});
  ASSERT_EQ(chart.status, kScheduleDone) << chart.errors;
  EXPECT_NE(chart.output.find(">Capital &amp;H3E8, interest rate 1\\x092 %,  12  monthly "
                              "payments</text>"),
            std::string::npos);
  readXml(chart.output);

  struct Case {
    std::string typed, escaped;
  };
  const Case cases[] = {
      {"<b>&amp;\"'", "&lt;b&gt;&amp;amp;\"'"},
      {"\x01\x7F\xC3\xA9", "\\x01\\x7F\\xC3\\xA9"},
  };
  for (const Case& c : cases) {
    std::string out;
    appendEscaped(out, c.typed);
    EXPECT_EQ(out, c.escaped);
  }
}

TEST_F(SvgChart, CoordinatesInHundredthsWithoutTrailingZeros) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {{0, "0"},       {-0.001, "0"},       {370, "370"},        {12.5, "12.5"},
                        {0.07, "0.07"}, {-3.14159, "-3.14"}, {711.468, "711.47"}, {-0.996, "-1"}};
  for (const Case& c : cases) {
    std::string out;
    appendCoordinate(out, c.value);
    EXPECT_EQ(out, c.text) << c.value;
  }
}

TEST_F(SvgChart, RoundScales) {
  struct Case {
    double low, high;
    Scale scale;
  };
  const Case cases[] = {
      {0, 1645.06, {0, 2000, 500}}, {-3.2, 0, {-4, 0, 1}},   {0, 0, {0, 1, 0.2}},  // a capital of 0
      {-90, 110, {-100, 150, 50}},  {0, 1e6, {0, 1e6, 2e5}},
  };
  for (const Case& c : cases) {
    const Scale scale = roundScale(c.low, c.high);
    EXPECT_DOUBLE_EQ(scale.low, c.scale.low) << c.low << " " << c.high;
    EXPECT_DOUBLE_EQ(scale.high, c.scale.high) << c.low << " " << c.high;
    EXPECT_DOUBLE_EQ(scale.step, c.scale.step) << c.low << " " << c.high;
  }
}

}  // namespace
}  // namespace quentale
