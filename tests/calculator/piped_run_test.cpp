// Whole runs of the program with both streams redirected, in process: the transcript
// a pipe receives and the exit status, for the examples and the ways a run can end.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "calculator/program.h"

namespace quentale {
namespace {

// Runs the calculator on input held in memory and compares what it writes, mostly byte for byte.
// runPiped performs one run and returns its status and transcript; the expected text is put
// together from the banner, the questions and the echoed answers, with upToPayment covering the
// part most runs share. The tests then vary the answers: ordinary loans, line ends, zero for J,
// arithmetic faults, input that stops early, refused answers, a break and random bytes. Reported
// errors still end with status 0.
struct Outcome {
  int status;
  std::string output;
};

// Each call builds its own streams and environment, so no input or output is left over from an
// earlier run. A null no87 leaves that setting as constructed.
Outcome runPiped(const std::string& input, const char* no87 = nullptr) {
  MemoryInput in(input);
  MemoryOutput out;
  ProcessEnvironment environment;
  if (no87) environment.no87 = no87;
  int status = runProgram({in, out, true, true}, environment);
  return {status, out.text()};
}

const std::string kBanner =
    "               Q U E N T A L E   C A L C U L A T I O N S\r\n"
    "               -----------------------------------------\r\n"
    "\r\n"
    "If you like and use this program, please send $5 to\r\n"
    "\r\n"
    "                     Marguerite Quentin\r\n"
    "                     418 Larkspur Street\r\n"
    "                     Millbrook Hollow, VT 05999\r\n"
    "\r\n"
    "Copyright (C) 1988 by Marguerite Quentin.\r\n"
    "\r\n"
    "\r\n";

// The questions have no line end of their own, because the echoed answer follows on the same line.
const std::string kQuestion1 =
    "How much capital do you want to borrow (enter a number; e.g., 220000)? ";
const std::string kQuestion2 = "What is the interest rate (enter 8.2 if you mean 8.2%)? ";
const std::string kQuestion3 = "How many monthly payments will you make? ";
const std::string kQuestionJ =
    "Do you want to know how much capital you've repaid by the time of payment J?\r\n"
    "If so, input J, otherwise, input 0. Input? ";

// The arguments are text, not numbers: answers must be echoed exactly as typed, and the payment
// must match digit for digit.
std::string upToPayment(const std::string& capital, const std::string& rate,
                        const std::string& count, const std::string& payment) {
  return kBanner + kQuestion1 + capital + "\r\n" + kQuestion2 + rate + "\r\n" + kQuestion3 + count +
         "\r\n\r\nEach monthly payment will be " + payment + " \r\n\r\n" + kQuestionJ;
}

TEST(PipedRun, ExampleAWritesExactlyTheDialogue) {
  Outcome run = runPiped("220000\n8.2\n360\n12\n");
  EXPECT_EQ(run.status, 0);
  // The figures agree with each other: 12 payments of 1645.06 are 19740.72, less 17974.6 interest
  // leaves about 1766 of capital, or .803 percent of 220000. The label before that percentage
  // fills 73 columns, and the ten characters of the number with its blanks would end in column 83,
  // so the number moves to the next line.
  EXPECT_EQ(run.output,
            upToPayment("220000", "8.2", "360", "1645.06") +
                "12\r\n"
                "The fraction of payment  12  that is capital is  9.285445  percent.\r\n"
                "The fraction of the capital that is repaid by the time of payment 12  is \r\n"
                " .8027795  percent.\r\n"
                "The total interest paid by the time of payment  12  is  17974.6 \r\n");
}

TEST(PipedRun, LineEndsMayBeCrLfOrCr) {
  std::string expected = runPiped("220000\n8.2\n360\n12\n").output;
  // CR LF must count as one line end. Taken as two, it would add an empty answer after each real
  // one.
  EXPECT_EQ(runPiped("220000\r\n8.2\r\n360\r\n12\r\n").output, expected);
  EXPECT_EQ(runPiped("220000\r8.2\r360\r12\r").output, expected);
}

TEST(PipedRun, ExamplesBAndCPrintTheirDigits) {
  EXPECT_EQ(runPiped("100000\n6\n120\n60\n").output,
            upToPayment("100000", "6", "120", "1110.205") +
                "60\r\n"
                "The fraction of payment  60  that is capital is  73.76838  percent.\r\n"
                "The fraction of the capital that is repaid by the time of payment 60  is \r\n"
                " 42.57402  percent.\r\n"
                "The total interest paid by the time of payment  60  is  24038.27 \r\n");
  // At the last payment the capital share is 1 / (1 + monthly rate): 1 / 1.0068333 gives 99.3213
  // percent.
  EXPECT_EQ(
      runPiped("220000\n8.2\n360\n360\n").output,
      upToPayment("220000", "8.2", "360", "1645.06") +
          "360\r\n"
          "The fraction of payment  360  that is capital is  99.3213  percent.\r\n"
          // " 100 " still fits behind the label; " percent." does not.
          "The fraction of the capital that is repaid by the time of payment 360  is  100 \r\n"
          " percent.\r\n"
          "The total interest paid by the time of payment  360  is  372221.5 \r\n");
}

TEST(PipedRun, JZeroEndsRightAfterTheAnswer) {
  // An empty answer counts as 0 too. The whole transcript is compared, so any text after the
  // echoed zero fails the test.
  for (std::string zero : {"0", "0.0", "000", "-0", ""}) {
    Outcome run = runPiped("220000\n8.2\n360\n" + zero + "\n");
    EXPECT_EQ(run.status, 0) << zero;
    EXPECT_EQ(run.output, upToPayment("220000", "8.2", "360", "1645.06") + zero + "\r\n") << zero;
  }
}

TEST(PipedRun, FaultsInThePaymentFormulaAreReported) {
  struct Case {
    const char* name;
    std::string answers;
    std::string report;
  };
  const Case cases[] = {
      {"rate 0", "220000\n0\n360\n", "Overflow in module QUENTAL  at address 1B6E:0101"},
      {"no payments", "220000\n8.2\n0\n",
       "Division by zero in module QUENTAL  at address 1B6E:0101"},
      {"rate -1200", "220000\n-1200\n360\n",
       "Illegal function call in module QUENTAL  at address 1B6E:00F4"},
  };
  for (const Case& c : cases) {
    Outcome run = runPiped(c.answers);
    EXPECT_EQ(run.status, 0) << c.name;
    // Takes the third answer out of the input. The search starts at size - 2 to skip the final
    // line end: in "220000\n0\n360\n" it finds the one before 360, and pop_back then drops the
    // last.
    std::string third = c.answers.substr(c.answers.rfind('\n', c.answers.size() - 2) + 1);
    third.pop_back();
    EXPECT_TRUE(run.output.ends_with(kQuestion3 + third + "\r\n\r\n" + c.report + "\r\n"))
        << c.name << ":\n"
        << run.output;
  }
}

TEST(PipedRun, AMonthlyRateOfOnePrintsInfinities) {
  // 1200 percent a year is a monthly rate of 1, so the capital part doubles with each payment and
  // by payment 20000 is far beyond any floating-point format here. The infinities print without an
  // error, and a minus sign takes the place of the blank before a positive number.
  Outcome run = runPiped("1000\n1200\n1\n20000\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.output.ends_with(
      "Each monthly payment will be 2000 \r\n\r\n" + kQuestionJ +
      "20000\r\n"
      "The fraction of payment  20000  that is capital is  1.#INF  percent.\r\n"
      "The fraction of the capital that is repaid by the time of payment 20000  is \r\n"
      " 1.#INF  percent.\r\n"
      "The total interest paid by the time of payment  20000  is -1.#INF \r\n"))
      << run.output;
}

TEST(PipedRun, AnErrorAfterPartOfALineStartsTheReportOnTheNextLine) {
  // capitalShare is huge, so 100 times it overflows a Single after the line has begun.
  Outcome run = runPiped("1000\n1200\n1\n129\n");
  EXPECT_TRUE(
      run.output.ends_with("The fraction of payment  129  that is capital is \r\n"
                           "Overflow in module QUENTAL  at address 1B6E:01FA\r\n"))
      << run.output;
}

TEST(PipedRun, TheEndOfTheInputIsError62) {
  Outcome empty = runPiped("");
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.output,
            kBanner + kQuestion1 +
                "\r\nInput past end of file in module QUENTAL  at address 1B6E:2046\r\n");
  // "8." is echoed but has no line end, so the end of the input is reported instead of the answer
  // being taken.
  Outcome partial = runPiped("220000\n8.");
  EXPECT_TRUE(partial.output.ends_with(
      kQuestion2 + "8.\r\nInput past end of file in module QUENTAL  at address 1B6E:2046\r\n"));
}

TEST(PipedRun, RefusedAnswersAreAskedForAgain) {
  // Each refused answer gets a bare "? " and not the whole question again. 1E40 is above the
  // largest Single, about 3.4E38, hence the extra "Overflow" line.
  Outcome run = runPiped("abc\n1E40\n40000%\n220000\n8.2\n360\n0\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.output.starts_with(kBanner + kQuestion1 +
                                     "abc\r\n\r\nRedo from start\r\n"
                                     "? 1E40\r\n\r\nOverflow\r\nRedo from start\r\n"
                                     "? 40000%\r\n\r\nType mismatch\r\nRedo from start\r\n"
                                     "? 220000\r\n" +
                                     kQuestion2))
      << run.output;
}

TEST(PipedRun, BreakAndNo87) {
  // The byte 3 is Ctrl-C: it ends the run in the middle of an answer, with *Break* straight after
  // the echo and no line end.
  Outcome broken = runPiped("220000\n12\x03");
  EXPECT_EQ(broken.status, 0);
  EXPECT_TRUE(broken.output.ends_with(kQuestion2 + "12*Break*")) << broken.output;
  // Leading blanks are dropped from the text echoed before the banner; a value of blanks alone
  // echoes nothing.
  Outcome echoed = runPiped("", "  emulate");
  EXPECT_TRUE(echoed.output.starts_with("emulate\r\n" + kBanner));
  EXPECT_TRUE(runPiped("", "   ").output.starts_with(kBanner));
}

TEST(PipedRun, AnyBytesEndTheRunWithStatusZero) {
  // The fixed seed lets a failing input number be reached again with the same standard library.
  std::mt19937 random(20261231);
  std::uniform_int_distribution<int> length(0, 300);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> digitish(0, 3);
  // Three bytes in four come from this set, which has no Ctrl-C. That byte therefore turns up
  // about once in 1024, and seldom cuts a run of at most 300 bytes short.
  const std::string likely = "0123456789.,-+eEdD&hHo%!# \r\n\t";
  for (int i = 0; i < 3000; ++i) {
    std::string input;
    int n = length(random);
    for (int k = 0; k < n; ++k) {
      // Mostly characters of numbers and line ends, so runs get deep into the dialogue.
      input += digitish(random) ? likely[static_cast<std::size_t>(byte(random)) % likely.size()]
                                : static_cast<char>(byte(random));
    }
    Outcome run = runPiped(input);
    ASSERT_EQ(run.status, 0) << "input #" << i;
  }
}

}  // namespace
}  // namespace quentale
