// Time per call of number text and decimal reading, each beside the standard library's
// fastest way of doing the same job (std::to_chars and std::from_chars for float) and the C
// library's (%.7g formatting, strtof), on money amounts, rates, payment counts and random
// floats. Prints the benchmark library's table, then one line per pair.
#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "arithmetic/float_settings.h"
#include "numbers/number_reader.h"
#include "numbers/number_text.h"

namespace quentale {
namespace {

// A sample is cycled through one value per call, so that the time per call is an average
// over realistic digits rather than the best case of one repeated value.
constexpr std::size_t kSampleSize = 4096;

struct Sample {
  const char* name;
  std::vector<Single> values;
  std::vector<std::string> texts;  // what a user types for each value
};

std::string typedText(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Capitals and payments: 100 to 2,000,000 with cents, log-uniform.
Sample moneySample(std::mt19937_64& random) {
  Sample sample{"money", {}, {}};
  std::uniform_real_distribution<double> magnitude(2.0, 6.3);
  std::uniform_int_distribution<int> cents(0, 2);
  for (std::size_t i = 0; i < kSampleSize; ++i) {
    const int decimals = cents(random);  // "220000", "1645.1", "17974.60"
    sample.texts.push_back(typedText(std::pow(10.0, magnitude(random)), decimals));
  }
  return sample;
}

// Interest rates in percent: 0.25 to 25 with up to three decimals ("8.2", "4.125").
Sample rateSample(std::mt19937_64& random) {
  Sample sample{"rates", {}, {}};
  std::uniform_real_distribution<double> rate(0.25, 25.0);
  std::uniform_int_distribution<int> decimals(0, 3);
  for (std::size_t i = 0; i < kSampleSize; ++i) {
    std::string text = typedText(rate(random), decimals(random));
    if (text.find('.') != std::string::npos) {
      text.erase(text.find_last_not_of('0') + 1);
      if (text.back() == '.') text.pop_back();
    }
    sample.texts.push_back(text);
  }
  return sample;
}

// Payment counts and payment numbers: whole numbers 1 to 480.
Sample countSample(std::mt19937_64& random) {
  Sample sample{"counts", {}, {}};
  std::uniform_int_distribution<int> count(1, 480);
  for (std::size_t i = 0; i < kSampleSize; ++i)
    sample.texts.push_back(std::to_string(count(random)));
  return sample;
}

// Finite Singles of every sign and exponent, subnormals included, typed as 7 digits.
Sample randomSample(std::mt19937_64& random) {
  Sample sample{"random", {}, {}};
  std::uniform_int_distribution<std::uint32_t> bits;
  while (sample.texts.size() < kSampleSize) {
    const float value = std::bit_cast<float>(bits(random));
    if (!std::isfinite(value)) continue;
    char text[48];
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
    // The largest magnitudes may round up past the Single range: keep overflow out.
    if (std::fabs(std::strtod(text, nullptr)) > 3.4028234e38) continue;
    sample.texts.push_back(text);
  }
  return sample;
}

// Every sample's values are the Singles its texts convert to, so that both sides format
// and read the same numbers.
void fillValues(Sample& sample) {
  for (const std::string& text : sample.texts) {
    sample.values.push_back(Single(std::strtof(text.c_str(), nullptr)));
  }
}

void formatWithQuentale(benchmark::State& state, const Sample* sample) {
  std::size_t next = 0;
  for (auto _ : state) {
    std::string text = formatSingle(sample->values[next]);
    benchmark::DoNotOptimize(text);
    next = (next + 1) % sample->values.size();
  }
}

void formatWithCLibrary(benchmark::State& state, const Sample* sample) {
  std::size_t next = 0;
  for (auto _ : state) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(sample->values[next].value()));
    benchmark::DoNotOptimize(text);
    benchmark::ClobberMemory();
    next = (next + 1) % sample->values.size();
  }
}

void readWithReadNumber(benchmark::State& state, const Sample* sample) {
  resetFloatUnit();
  std::size_t next = 0;
  for (auto _ : state) {
    std::size_t position = 0;
    Single value = readNumber(sample->texts[next], position);
    benchmark::DoNotOptimize(value);
    next = (next + 1) % sample->texts.size();
  }
}

void readWithConvertAnswer(benchmark::State& state, const Sample* sample) {
  resetFloatUnit();
  std::size_t next = 0;
  for (auto _ : state) {
    Single value;
    bool accepted = convertAnswer(sample->texts[next], std::span<Single>(&value, 1));
    benchmark::DoNotOptimize(accepted);
    benchmark::DoNotOptimize(value);
    next = (next + 1) % sample->texts.size();
  }
}

void formatWithToChars(benchmark::State& state, const Sample* sample) {
  std::size_t next = 0;
  for (auto _ : state) {
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, sample->values[next].value(),
                                std::chars_format::general, 7);
    std::string shown(text, result.ptr);
    benchmark::DoNotOptimize(shown);
    next = (next + 1) % sample->values.size();
  }
}

void readWithFromChars(benchmark::State& state, const Sample* sample) {
  std::size_t next = 0;
  for (auto _ : state) {
    const std::string& text = sample->texts[next];
    float value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    benchmark::DoNotOptimize(value);
    next = (next + 1) % sample->texts.size();
  }
}

void readWithCLibrary(benchmark::State& state, const Sample* sample) {
  std::size_t next = 0;
  for (auto _ : state) {
    float value = std::strtof(sample->texts[next].c_str(), nullptr);
    benchmark::DoNotOptimize(value);
    next = (next + 1) % sample->texts.size();
  }
}

// One comparison of the summary: the program's function against the standard library's.
struct Pairing {
  std::string label;
  std::string ours;
  std::string theirs;
};

// Shows the library's table as usual and keeps each benchmark's time per call.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  SummaryReporter() : benchmark::ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& reports) override {
    benchmark::ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      nanosecondsPerCall_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
  }

  void printSummary(const std::vector<Pairing>& pairings) const {
    std::printf("\nNumber text and decimal reading: time per call, against the standard library\n");
    std::printf("%-40s %12s %12s %8s %8s %5s\n", "", "quentale", "standard", "ratio", "goal",
                "met");
    for (const Pairing& pairing : pairings) {
      auto ours = nanosecondsPerCall_.find(pairing.ours);
      auto theirs = nanosecondsPerCall_.find(pairing.theirs);
      if (ours == nanosecondsPerCall_.end() || theirs == nanosecondsPerCall_.end()) continue;
      const double ratio = ours->second / theirs->second;
      std::printf("%-40s %9.1f ns %9.1f ns %7.2fx %8s %5s\n", pairing.label.c_str(), ours->second,
                  theirs->second, ratio, "<= 1.00x", ratio <= 1.0 ? "yes" : "no");
    }
  }

 private:
  std::map<std::string, double> nanosecondsPerCall_;
};

}  // namespace
}  // namespace quentale

int main(int argc, char** argv) {
  using namespace quentale;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  std::mt19937_64 random(20240611);  // fixed: every run measures the same numbers
  std::vector<Sample> samples;
  samples.push_back(moneySample(random));
  samples.push_back(rateSample(random));
  samples.push_back(countSample(random));
  samples.push_back(randomSample(random));
  for (Sample& sample : samples) fillValues(sample);

  std::vector<Pairing> pairings;
  for (const Sample& sample : samples) {
    const std::string set = sample.name;
    const std::string format = "format/" + set + "/";
    const std::string read = "read/" + set + "/";
    auto measure = [&sample](const std::string& name,
                             void (*function)(benchmark::State&, const Sample*)) {
      benchmark::RegisterBenchmark(name.c_str(), function, &sample)->Unit(benchmark::kNanosecond);
    };
    measure(format + "formatSingle", formatWithQuentale);
    measure(format + "to_chars", formatWithToChars);
    measure(format + "printf_%.7g", formatWithCLibrary);
    measure(read + "readNumber", readWithReadNumber);
    measure(read + "convertAnswer", readWithConvertAnswer);
    measure(read + "from_chars", readWithFromChars);
    measure(read + "strtof", readWithCLibrary);
    pairings.push_back(
        {"formatSingle vs to_chars, " + set, format + "formatSingle", format + "to_chars"});
    pairings.push_back(
        {"readNumber vs from_chars, " + set, read + "readNumber", read + "from_chars"});
    pairings.push_back(
        {"convertAnswer vs from_chars, " + set, read + "convertAnswer", read + "from_chars"});
  }

  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printSummary(pairings);
  benchmark::Shutdown();
  return 0;
}
