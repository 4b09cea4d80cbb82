// The chart's drawing apart from its bars: the plot's place in the 800 by 450 viewBox, the
// axes with their marks and titles, the legend, and the pieces of SVG text they are made of.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "schedule/chart_scales.h"

namespace quentale {

// The plot's frame in viewBox units; the heading is above it, the marks, the axis titles and
// the legend around it. No text is smaller than 12 units.
inline constexpr double kPlotLeft = 88;
inline constexpr double kPlotRight = 712;
inline constexpr double kPlotTop = 70;
inline constexpr double kPlotBottom = 370;

// Outside text (an answer as typed) as XML text: the markup characters as references, and a
// byte that is not printable ASCII as \xNN, as the refusals quote it, so that the document is
// well-formed whatever was typed.
void appendEscaped(std::string& out, std::string_view text);
// A coordinate to a hundredth of a unit, without trailing zeros: "12.5", "370".
void appendCoordinate(std::string& out, double value);
// A path's command with its point, for a path's data: "M88 370".
void appendPoint(std::string& out, char command, double x, double y);
// An attribute whose value is a coordinate, after the element's name or another attribute:
// ' x="88"'.
void appendAttribute(std::string& out, std::string_view name, double value);
// <text x=".." y=".." ATTRIBUTES>TEXT</text> and a line end; TEXT is markup already.
void appendText(std::string& out, double x, double y, std::string_view attributes,
                std::string_view text);
// The height a value is drawn at on a scale that runs from the plot's bottom to its top; a
// value beyond the scale (by rounding, or for a rate the scales cannot bound) is cut at the
// frame.
double heightOf(const Scale& scale, double value);
// Where the end of payment `payments` of `count` lies across the plot.
double widthOf(double payments, std::uint32_t count);

// The amounts' scale on the left with its grid, the capital owed's on the right, the payment
// numbers (or, for bars of several payments, the years) along the bottom, and the legend.
void appendAxes(std::string& out, const Scale& amounts, const Scale& owed, std::uint32_t count,
                std::uint32_t perBar);

}  // namespace quentale
