// The chart: one self-contained SVG document (no script, no outside font or file) of stacked
// bars, a payment's capital part and interest part, with the capital owed as a line on a
// scale of its own. Its scales are fixed once the monthly payment is known, so each bar is
// written as soon as its payments have come, and no row is held.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "numbers/number_text.h"
#include "schedule/chart_drawing.h"
#include "schedule/formats.h"
#include "schedule/number_fields.h"

namespace quentale {
namespace {

constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 800 450\" role=\"img\" "
    "aria-labelledby=\"schedule-chart-title schedule-chart-desc\" font-family=\"sans-serif\" "
    "font-size=\"12\">\n";
constexpr std::string_view kStyle =
    "<style>.c{fill:#2b6cb0}.i{fill:#e8912d}.o{fill:none;stroke:#1a1a1a;stroke-width:2}"
    ".grid{fill:none;stroke:#d0d0d0}.axis{fill:none;stroke:#1a1a1a}"
    ".fault{fill:#b00020;font-size:14px;stroke:#ffffff;stroke-width:4px;paint-order:stroke}"
    "</style>\n"
    "<rect width=\"800\" height=\"450\" fill=\"#ffffff\"/>\n";

class SvgWriter final : public ScheduleWriter {
 public:
  explicit SvgWriter(ByteOutput& output) : output_(output) {}

  void start(const LoanAnswers& answers, const TypedAnswers& typed) override {
    for (std::size_t i = 0; i < typed.size(); ++i) {
      typed_[i].clear();
      appendEscaped(typed_[i], typed[i]);
    }
    count_ = static_cast<std::uint32_t>(answers.paymentCount.value());
    perBar_ = paymentsPerBar(count_);
    capital_ = answers.capital.value();
    monthlyRate_ = static_cast<double>(answers.rate.value()) / 1200;
  }

  void payment(Single monthlyPayment) override {
    paymentText_ = "Each monthly payment will be";
    paymentText_ += formatSingle(monthlyPayment);
    amounts_ = amountScale(monthlyPayment.value(), monthlyRate_, count_, perBar_);
    owed_ = owedScale(capital_);
    lineX_ = kPlotLeft;
    lineY_ = heightOf(owed_, capital_);
    writeHead();
    line_.clear();
    appendAxes(line_, amounts_, owed_, count_, perBar_);
    output_.write(line_);
  }

  void row(const ScheduleRow& row) override {
    // Summed in double, not in Extended: the sums are drawn, never printed, so the program's
    // digits do not apply to them; a double holds a sum of up to 13992 Singles to far better
    // than the drawing's hundredth of a unit, and it costs a row almost nothing.
    capitalSum_ += row.capitalPart.value();
    interestSum_ += row.interestPart.value();
    ++inGroup_;
    last_ = row;
    if (inGroup_ == perBar_ || row.paymentNumber == count_) writeBar();
  }

  void finish(std::string_view faultMessage) override {
    if (paymentText_.empty()) writeHead();
    // After a fault, the payments of an unfinished group stand as a short bar.
    if (inGroup_ > 0) writeBar();
    line_.clear();
    if (!faultMessage.empty()) {
      std::string text;
      appendEscaped(text, faultMessage);
      if (paymentText_.empty()) {
        text += " in the monthly payment";
      } else {
        text += " in payment ";
        appendWhole(text, last_.paymentNumber + 1);
      }
      appendText(line_, 400, kPlotTop + 24, "text-anchor=\"middle\" class=\"fault\"", text);
    }
    line_ += "</svg>\n";
    output_.write(line_);
  }

 private:
  void writeHead();
  void writeBar();
  void appendBarTitle();
  void appendPart(double& top, double& bottom, double amount, std::string_view partClass, double x,
                  double width);

  ByteOutput& output_;
  std::string line_;                  // kept from bar to bar, so that a bar allocates nothing
  std::array<std::string, 3> typed_;  // escaped
  std::string paymentText_;           // empty until the monthly payment is known
  std::uint32_t count_ = 0;
  std::uint32_t perBar_ = 1;
  double capital_ = 0;
  double monthlyRate_ = 0;
  Scale amounts_{};
  Scale owed_{};
  // The bar being gathered: its sums, how many payments are in it and the last of them.
  double capitalSum_ = 0;
  double interestSum_ = 0;
  std::uint32_t inGroup_ = 0;
  ScheduleRow last_{};
  // The end of the capital owed's line so far.
  double lineX_ = kPlotLeft;
  double lineY_ = kPlotBottom;
};

// The document's start, its titles for the eye and for screen readers; without a monthly
// payment (its formula faulted) there is no plot to describe.
void SvgWriter::writeHead() {
  std::string loan = "Capital ";
  loan += typed_[0];
  loan += ", interest rate ";
  loan += typed_[1];
  loan += " %, ";
  loan += typed_[2];
  loan += " monthly payments";
  line_ = kHead;
  line_ += "<title id=\"schedule-chart-title\">Repayment schedule. ";
  line_ += loan;
  if (!paymentText_.empty()) {
    line_ += ". ";
    line_ += paymentText_;
  }
  line_ += "</title>\n<desc id=\"schedule-chart-desc\">";
  if (paymentText_.empty()) {
    line_ += "No chart: the monthly payment could not be computed.";
  } else {
    if (perBar_ == 1) {
      line_ += "One bar for each payment, from the first on the left";
    } else {
      line_ += "One bar for each ";
      appendWhole(line_, perBar_);
      line_ += " payments (";
      appendWhole(line_, perBar_ / 12);
      line_ += " years), from the first on the left, their parts summed";
    }
    line_ +=
        ": the capital part from zero, the interest part stacked on it (a part below zero "
        "is drawn below the zero line), read on the left-hand scale. A line for the capital "
        "still owed after the bar's last payment, read on the right-hand scale. Each bar's "
        "title gives its payments and the capital owed after them.";
  }
  line_ += "</desc>\n";
  line_ += kStyle;
  appendText(line_, 400, 22, "text-anchor=\"middle\" font-size=\"16\" font-weight=\"bold\"", loan);
  if (!paymentText_.empty())
    appendText(line_, 400, 42, "text-anchor=\"middle\" font-size=\"14\"", paymentText_);
  output_.write(line_);
}

// One bar: its parts stacked, its title, and the capital owed's line drawn on to its end.
void SvgWriter::writeBar() {
  const std::uint32_t first = last_.paymentNumber - inGroup_ + 1;
  double x = widthOf(first - 1, count_);
  const double end = widthOf(last_.paymentNumber, count_);
  double width = end - x;
  if (width >= 4) {
    // A gap between bars where they are wide enough to show one.
    x += width / 10;
    width -= width / 5;
  }
  line_ = "<g class=\"bar\">";
  appendBarTitle();
  double top = 0;
  double bottom = 0;
  appendPart(top, bottom, capitalSum_, "c", x, width);
  appendPart(top, bottom, interestSum_, "i", x, width);
  const double owedY = heightOf(owed_, last_.capitalOwed.value());
  line_ += "<path class=\"o\" d=\"";
  appendPoint(line_, 'M', lineX_, lineY_);
  appendPoint(line_, 'L', end, owedY);
  line_ += "\"/></g>\n";
  output_.write(line_);
  lineX_ = end;
  lineY_ = owedY;
  capitalSum_ = 0;
  interestSum_ = 0;
  inGroup_ = 0;
}

// For a bar of one payment, its three amounts in the program's digits; for a group, its
// payments and years and the capital owed after them (the sums are drawn, not printed).
void SvgWriter::appendBarTitle() {
  line_ += "<title>";
  if (perBar_ == 1) {
    line_ += "Payment ";
    appendWhole(line_, last_.paymentNumber);
    line_ += ": capital part ";
    appendDigits(line_, last_.capitalPart);
    line_ += ", interest part ";
    appendDigits(line_, last_.interestPart);
    line_ += ", capital owed ";
  } else {
    const std::uint32_t first = last_.paymentNumber - inGroup_ + 1;
    line_ += "Payments ";
    appendWhole(line_, first);
    line_ += " to ";
    appendWhole(line_, last_.paymentNumber);
    line_ += ", years ";
    appendWhole(line_, (first + 11) / 12);
    line_ += " to ";
    appendWhole(line_, (last_.paymentNumber + 11) / 12);
    line_ += ": capital owed after them ";
  }
  appendDigits(line_, last_.capitalOwed);
  line_ += "</title>";
}

// A part stacked on the bar: upwards from the top of the parts above zero, or downwards from
// the bottom of those below. A part too thin to show is left out.
void SvgWriter::appendPart(double& top, double& bottom, double amount, std::string_view partClass,
                           double x, double width) {
  double from = 0;
  double to = 0;
  if (amount >= 0) {
    from = top;
    to = top += amount;
  } else {
    from = bottom;
    to = bottom += amount;
  }
  const double y0 = heightOf(amounts_, from);
  const double y1 = heightOf(amounts_, to);
  const double y = std::min(y0, y1);
  const double height = std::fabs(y1 - y0);
  if (height < 0.005) return;
  line_ += "<rect class=\"";
  line_ += partClass;
  line_ += '"';
  appendAttribute(line_, "x", x);
  appendAttribute(line_, "y", y);
  appendAttribute(line_, "width", width);
  appendAttribute(line_, "height", height);
  line_ += "/>";
}

}  // namespace

std::unique_ptr<ScheduleWriter> makeSvgWriter(ByteOutput& output) {
  return std::make_unique<SvgWriter>(output);
}

}  // namespace quentale
