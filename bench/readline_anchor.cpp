// The anchor of the terminal bytes benchmark: the same questions answered with the readline
// library's line editor, so that its bytes for the same keys can be counted beside ours.
// Each argument is a question, asked as readline's prompt; an answer that is not a number
// is refused with the program's own words and asked for again after "? ".
//
//   readline_anchor QUESTION...
#include <readline/readline.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  for (int question = 1; question < argc; ++question) {
    const char* prompt = argv[question];
    for (;;) {
      char* line = readline(prompt);
      if (!line) return 1;
      char* end = nullptr;
      std::strtod(line, &end);
      const bool number = end != line && *end == '\0';
      std::free(line);
      if (number) break;
      std::fputs("\nRedo from start\n", stdout);
      std::fflush(stdout);
      prompt = "? ";
    }
  }
  return 0;
}
