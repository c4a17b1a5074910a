/* A library that is not the framework: its sleep() is the C library's. */
#include <unistd.h>

unsigned int nw_test_libc_sleep(unsigned int seconds) { return sleep(seconds); }
