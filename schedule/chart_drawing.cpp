// The chart's fixed parts, drawn once the scales are known: every label of a mark is the
// program's number text of a round value, or a whole number of payments or years.
#include "schedule/chart_drawing.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "arithmetic/extended.h"
#include "schedule/number_fields.h"

namespace quentale {

void appendEscaped(std::string& out, std::string_view text) {
  constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (code < 32 || code >= 127) {
      out += "\\x";
      out += kHex[code >> 4];
      out += kHex[code & 15];
    } else {
      out += c;
    }
  }
}

// In whole hundredths, with integer digits alone: every library has those (not every one has
// the floating-point to_chars), and a coordinate is far inside a long long's range.
void appendCoordinate(std::string& out, double value) {
  const long long hundredths = std::llround(value * 100);
  if (hundredths < 0) out += '-';
  const unsigned long long magnitude =
      static_cast<unsigned long long>(hundredths < 0 ? -hundredths : hundredths);
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, magnitude / 100).ptr);
  const unsigned long long fraction = magnitude % 100;
  if (fraction == 0) return;
  out += '.';
  out += static_cast<char>('0' + fraction / 10);
  if (fraction % 10 != 0) out += static_cast<char>('0' + fraction % 10);
}

void appendAttribute(std::string& out, std::string_view name, double value) {
  out += ' ';
  out += name;
  out += "=\"";
  appendCoordinate(out, value);
  out += '"';
}

void appendPoint(std::string& out, char command, double x, double y) {
  out += command;
  appendCoordinate(out, x);
  out += ' ';
  appendCoordinate(out, y);
}

void appendText(std::string& out, double x, double y, std::string_view attributes,
                std::string_view text) {
  out += "<text";
  appendAttribute(out, "x", x);
  appendAttribute(out, "y", y);
  if (!attributes.empty()) {
    out += ' ';
    out += attributes;
  }
  out += '>';
  out += text;
  out += "</text>\n";
}

double heightOf(const Scale& scale, double value) {
  const double y =
      kPlotBottom - (value - scale.low) / (scale.high - scale.low) * (kPlotBottom - kPlotTop);
  if (std::isnan(y)) return kPlotBottom;
  return std::clamp(y, kPlotTop, kPlotBottom);
}

double widthOf(double payments, std::uint32_t count) {
  return kPlotLeft + payments / count * (kPlotRight - kPlotLeft);
}

namespace {

// The program's digits for a round value at a mark: its Single's number text.
std::string markLabel(double value) {
  std::string label;
  appendDigits(label, Single(static_cast<float>(value)));
  return label;
}

// A scale's marks, from its low end up: a mark's label beside the axis at `x`, and a short
// line out from the axis (or, for the amounts, a grid line across the plot).
void appendScale(std::string& out, const Scale& scale, double x, bool left) {
  const auto steps = static_cast<long>(std::lround((scale.high - scale.low) / scale.step));
  std::string lines;
  out += left ? "<g text-anchor=\"end\">\n" : "<g text-anchor=\"start\">\n";
  for (long i = 0; i <= steps; ++i) {
    const double value = scale.low + static_cast<double>(i) * scale.step;
    const double y = heightOf(scale, value);
    appendText(out, left ? x - 6 : x + 6, y + 4, {}, markLabel(value));
    appendPoint(lines, 'M', left ? kPlotLeft : kPlotRight, y);
    lines += left ? "H" : "h";
    appendCoordinate(lines, left ? kPlotRight : 5);
  }
  out += "</g>\n<path class=\"";
  out += left ? "grid" : "axis";
  out += "\" d=\"";
  out += lines;
  out += "\"/>\n";
}

// Payment numbers along the bottom, or whole years when a bar stands for several payments.
void appendPaymentScale(std::string& out, std::uint32_t count, std::uint32_t perBar) {
  const double unit = perBar == 1 ? 1 : 12;  // payments in one unit of the axis
  const double span = count / unit;
  const double step = wholeStep(span, 8);
  std::string lines;
  out += "<g text-anchor=\"middle\">\n";
  for (double mark = 0; mark <= span; mark += step) {
    const double x = widthOf(mark * unit, count);
    std::string label;
    appendWhole(label, static_cast<std::uint32_t>(mark));
    appendText(out, x, kPlotBottom + 17, {}, label);
    appendPoint(lines, 'M', x, kPlotBottom);
    lines += "v5";
  }
  out += "</g>\n<path class=\"axis\" d=\"";
  out += lines;
  out += "\"/>\n";
}

void appendLegend(std::string& out) {
  out +=
      "<rect class=\"c\" x=\"216\" y=\"424\" width=\"12\" height=\"12\"/>\n"
      "<rect class=\"i\" x=\"346\" y=\"424\" width=\"12\" height=\"12\"/>\n"
      "<path class=\"o\" d=\"M474 430h18\"/>\n";
  appendText(out, 234, 434, {}, "capital part");
  appendText(out, 364, 434, {}, "interest part");
  appendText(out, 498, 434, {}, "capital owed");
}

}  // namespace

void appendAxes(std::string& out, const Scale& amounts, const Scale& owed, std::uint32_t count,
                std::uint32_t perBar) {
  appendScale(out, amounts, kPlotLeft, true);
  appendScale(out, owed, kPlotRight, false);
  appendPaymentScale(out, count, perBar);
  // The frame, and the zero line where the amounts go below zero.
  std::string frame;
  appendPoint(frame, 'M', kPlotLeft, kPlotTop);
  frame += 'V';
  appendCoordinate(frame, kPlotBottom);
  frame += 'H';
  appendCoordinate(frame, kPlotRight);
  frame += 'V';
  appendCoordinate(frame, kPlotTop);
  if (amounts.low < 0) {
    appendPoint(frame, 'M', kPlotLeft, heightOf(amounts, 0));
    frame += 'H';
    appendCoordinate(frame, kPlotRight);
  }
  out += "<path class=\"axis\" d=\"" + frame + "\"/>\n";
  std::string perBarText;
  appendWhole(perBarText, perBar);
  appendText(out, kPlotLeft, kPlotTop - 8, {},
             perBar == 1 ? "Parts of the payment" : "Parts of " + perBarText + " payments, summed");
  appendText(out, kPlotRight, kPlotTop - 8, "text-anchor=\"end\"", "Capital owed");
  appendText(out, 400, kPlotBottom + 36, "text-anchor=\"middle\"",
             perBar == 1 ? "Payment number" : "Year");
  appendLegend(out);
}

}  // namespace quentale
