// Whole piped runs of loans whose payments take power to large and small exponents, to the
// edges of its range and to its errors: the transcripts are fixed here byte for byte, so
// that every processor the tests run on must give the same digits.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "calculator/program.h"

namespace quentale {
namespace {

// Runs complete loan dialogues in memory and compares the end of each transcript with fixed text.
// Each table row holds four answers separated by spaces. The test turns them into input in which a
// carriage return ends each answer, passes that to the helper below, and cuts the returned
// transcript just after the echoed payment count. The text before the cut is searched but not
// compared, so a change in the banner or the earlier questions does not alter the expected
// strings.
std::string runPiped(const std::string& input) {
  MemoryInput in(input);
  // Input and output are created anew for each call, so one loan's transcript cannot contain text
  // from the loan before it.
  MemoryOutput out;
  // The environment is a default-constructed value rather than one filled in here from the test's
  // own process, so the call itself passes on no settings of the machine.
  runProgram({in, out, true, true}, ProcessEnvironment{});
  return out.text();
}

// All loans share this one test. A row whose text differs is reported and the loop goes on, but a
// row without the expected question ends the test, and the rows after it are not run.
TEST(PowerLoans, TranscriptsAfterThePaymentCount) {
  // The rows can be checked by hand, because total interest is the payments made less the capital
  // repaid. For 1234.5 at -6, 100 payments of 2.648999 make 264.8999, and 56.34177 percent of the
  // capital is 695.5392, which leaves -430.6393. At rate 1200 the monthly rate is 1, so the growth
  // factor is 2 and the powers are powers of two: the last of 16384 payments is half capital,
  // hence 50 percent.
  const struct {
    // Spaces separate the answers, so an answer cannot be empty or contain a space. The payment
    // count must stay third, since the loop below picks it out by position.
    const char* answers;  // capital, rate, payment count, payment J
    // Trailing spaces and line breaks count in the comparison. The breaks fit a line of 80
    // columns: for payment 60 the text up to "is" and its space takes 73 columns and " 50 " brings
    // it to 77, so the 9 characters of " percent." would reach 86 and go to the next line.
    const char* rest;     // the transcript after the answer to the payment count
  } loans[] = {
      {"1000 .0001 1000000 500000",
       "\r\n"
       "Each monthly payment will be 1.042245E-03 \r\n"
       "\r\n"
       "Do you want to know how much capital you've repaid by the time of payment J?\r\n"
       "If so, input J, otherwise, input 0. Input? 500000\r\n"
       "The fraction of payment  500000  that is capital is  95.91894  percent.\r\n"
       "The fraction of the capital that is repaid by the time of payment 500000  is \r\n"
       " 48.95848  percent.\r\n"
       "The total interest paid by the time of payment  500000  is  31.53782 \r\n"},
      {"5000 1E-9 120 60",
       "\r\n"
       "Each monthly payment will be 41.66667 \r\n"
       "\r\n"
       "Do you want to know how much capital you've repaid by the time of payment J?\r\n"
       "If so, input J, otherwise, input 0. Input? 60\r\n"
       "The fraction of payment  60  that is capital is  100  percent.\r\n"
       "The fraction of the capital that is repaid by the time of payment 60  is  50 \r\n"
       " percent.\r\n"
       "The total interest paid by the time of payment  60  is  7.629395E-05 \r\n"},
      {"7 1E-6 36 18",
       "\r\n"
       "Each monthly payment will be .1944444 \r\n"
       "\r\n"
       "Do you want to know how much capital you've repaid by the time of payment J?\r\n"
       "If so, input J, otherwise, input 0. Input? 18\r\n"
       "The fraction of payment  18  that is capital is  100  percent.\r\n"
       "The fraction of the capital that is repaid by the time of payment 18  is  50 \r\n"
       " percent.\r\n"
       "The total interest paid by the time of payment  18  is  5.960464E-08 \r\n"},
      {"50000 25 30000 15000",
       "\r\n"
       "Each monthly payment will be 1041.667 \r\n"
       "\r\n"
       "Do you want to know how much capital you've repaid by the time of payment J?\r\n"
       "If so, input J, otherwise, input 0. Input? 15000\r\n"
       "The fraction of payment  15000  that is capital is  0  percent.\r\n"
       "The fraction of the capital that is repaid by the time of payment 15000  is  0 \r\n"
       " percent.\r\n"
       "The total interest paid by the time of payment  15000  is  1.5625E+07 \r\n"},
      {"1000000 99 1200 1",
       "\r\n"
       "Each monthly payment will be 82500 \r\n"
       "\r\n"
       "Do you want to know how much capital you've repaid by the time of payment J?\r\n"
       "If so, input J, otherwise, input 0. Input? 1\r\n"
       "The fraction of payment  1  that is capital is  4.858302E-40  percent.\r\n"
       "The fraction of the capital that is repaid by the time of payment 1  is \r\n"
       " 4.007714E-41  percent.\r\n"
       "The total interest paid by the time of payment  1  is  82500 \r\n"},
      {"10 1199 16000 8000",
       "\r\n"
       "Each monthly payment will be 9.991667 \r\n"
       "\r\n"
       "Do you want to know how much capital you've repaid by the time of payment J?\r\n"
       "If so, input J, otherwise, input 0. Input? 8000\r\n"
       "The fraction of payment  8000  that is capital is  0  percent.\r\n"
       "The fraction of the capital that is repaid by the time of payment 8000  is  0 \r\n"
       " percent.\r\n"
       "The total interest paid by the time of payment  8000  is  79933.34 \r\n"},
      {"10 1200 16383 100",
       "\r\n"
       "Each monthly payment will be 10 \r\n"
       "\r\n"
       "Do you want to know how much capital you've repaid by the time of payment J?\r\n"
       "If so, input J, otherwise, input 0. Input? 100\r\n"
       "The fraction of payment  100  that is capital is  0  percent.\r\n"
       "The fraction of the capital that is repaid by the time of payment 100  is  0 \r\n"
       " percent.\r\n"
       "The total interest paid by the time of payment  100  is  1000 \r\n"},
      {"10 1200 16384 16384",
       "\r\n"
       "Each monthly payment will be 10 \r\n"
       "\r\n"
       "Do you want to know how much capital you've repaid by the time of payment J?\r\n"
       "If so, input J, otherwise, input 0. Input? 16384\r\n"
       "The fraction of payment  16384  that is capital is  50  percent.\r\n"
       "\r\n"
       "Overflow in module QUENTAL  at address 1B6E:0288\r\n"},
      {"10 1200 20000 10",
       "\r\n"
       "Each monthly payment will be 10 \r\n"
       "\r\n"
       "Do you want to know how much capital you've repaid by the time of payment J?\r\n"
       "If so, input J, otherwise, input 0. Input? 10\r\n"
       "The fraction of payment  10  that is capital is  0  percent.\r\n"
       "The fraction of the capital that is repaid by the time of payment 10  is  0 \r\n"
       " percent.\r\n"
       "The total interest paid by the time of payment  10  is  100 \r\n"},
      {"10 1200 40000 1",
       "\r\n"
       "Each monthly payment will be 10 \r\n"
       "\r\n"
       "Do you want to know how much capital you've repaid by the time of payment J?\r\n"
       "If so, input J, otherwise, input 0. Input? 1\r\n"
       "The fraction of payment  1  that is capital is  0  percent.\r\n"
       "\r\n"
       "Overflow in module QUENTAL  at address 1B6E:027B\r\n"},
      {"1234.5 -6 240 100",
       "\r\n"
       "Each monthly payment will be 2.648999 \r\n"
       "\r\n"
       "Do you want to know how much capital you've repaid by the time of payment J?\r\n"
       "If so, input J, otherwise, input 0. Input? 100\r\n"
       "The fraction of payment  100  that is capital is  202.7429  percent.\r\n"
       "The fraction of the capital that is repaid by the time of payment 100  is \r\n"
       " 56.34177  percent.\r\n"
       "The total interest paid by the time of payment  100  is -430.6393 \r\n"},
      {"300000 3.75 480 479",
       "\r\n"
       "Each monthly payment will be 1207.578 \r\n"
       "\r\n"
       "Do you want to know how much capital you've repaid by the time of payment J?\r\n"
       "If so, input J, otherwise, input 0. Input? 479\r\n"
       "The fraction of payment  479  that is capital is  99.37791  percent.\r\n"
       "The fraction of the capital that is repaid by the time of payment 479  is \r\n"
       " 99.59873  percent.\r\n"
       "The total interest paid by the time of payment  479  is  279633.7 \r\n"},
      {"1E6 .5 100000 99999",
       "\r\n"
       "Each monthly payment will be 416.6667 \r\n"
       "\r\n"
       "Do you want to know how much capital you've repaid by the time of payment J?\r\n"
       "If so, input J, otherwise, input 0. Input? 99999\r\n"
       "The fraction of payment  99999  that is capital is  99.91672  percent.\r\n"
       "The fraction of the capital that is repaid by the time of payment 99999  is \r\n"
       " 99.95835  percent.\r\n"
       "The total interest paid by the time of payment  99999  is  4.066667E+07 \r\n"},
      {"3000 1E-15 12 6",
       "\r\n"
       "Each monthly payment will be 240.192 \r\n"
       "\r\n"
       "Do you want to know how much capital you've repaid by the time of payment J?\r\n"
       "If so, input J, otherwise, input 0. Input? 6\r\n"
       "The fraction of payment  6  that is capital is  100  percent.\r\n"
       "The fraction of the capital that is repaid by the time of payment 6  is  50 \r\n"
       " percent.\r\n"
       "The total interest paid by the time of payment  6  is -58.84808 \r\n"},
      {"250000 12000 360 2",
       "\r\n"
       "Each monthly payment will be 2500000 \r\n"
       "\r\n"
       "Do you want to know how much capital you've repaid by the time of payment J?\r\n"
       "If so, input J, otherwise, input 0. Input? 2\r\n"
       "The fraction of payment  2  that is capital is  0  percent.\r\n"
       "The fraction of the capital that is repaid by the time of payment 2  is  0 \r\n"
       " percent.\r\n"
       "The total interest paid by the time of payment  2  is  5000000 \r\n"},
  };
  for (const auto& loan : loans) {
    // Adds the row's answers to any failure message below; without it a failure would not tell
    // which loan it came from.
    SCOPED_TRACE(loan.answers);
    std::istringstream answers(loan.answers);
    std::string input, answer, count;
    // Reading stops at the end of the string. For the first row this builds
    // "1000\r.0001\r1000000\r500000\r".
    for (int i = 0; answers >> answer; ++i) {
      input += answer + "\r";
      // Counting starts at 0, so 2 is the third answer: "1000000" in the first row.
      if (i == 2) count = answer;
    }
    const std::string transcript = runPiped(input);
    // The input ends an answer with a carriage return alone, but the transcript shows its echo
    // followed by both carriage return and line feed.
    const std::string marker = "How many monthly payments will you make? " + count + "\r\n";
    const std::size_t at = transcript.find(marker);
    // This has to stop the test before the cut: npos plus the marker's length would wrap round to
    // a small offset, and the comparison would start at an unrelated place.
    ASSERT_NE(at, std::string::npos) << transcript;
    // The cut falls after the line end of the echoed count, so each expected text opens with the
    // blank line that follows, and it includes the echo of payment J.
    EXPECT_EQ(transcript.substr(at + marker.size()), loan.rest);
  }
}

}  // namespace
}  // namespace quentale
