/* The start-up benchmark's anchor: a C program that writes one line with fputs and ends,
   linked dynamically against the C library, as the smallest honest program is. The
   whole-process benchmark sets the calculator's CPU time and peak memory beside this one's. */
#include <stdio.h>

int main(void) {
  return fputs("one line\n", stdout) < 0 ? 1 : 0;
}
