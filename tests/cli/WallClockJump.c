// Preloaded into vorlix-cli by the tests (LD_PRELOAD): the wall clock (CLOCK_REALTIME) is set
// back by VORLIX_TEST_CLOCK_BACK seconds after its first reading, as a time service correcting
// a fast clock during a run would; the monotonic clock runs on untouched.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

int clock_gettime(clockid_t clock, struct timespec *time) {
    static int (*real)(clockid_t, struct timespec *);
    static int readings;
    if (real == NULL) {
        void *found = dlsym(RTLD_NEXT, "clock_gettime");
        memcpy(&real, &found, sizeof real);
    }
    const int result = real(clock, time);
    const char *back = getenv("VORLIX_TEST_CLOCK_BACK");
    if (result == 0 && clock == CLOCK_REALTIME && back != NULL && readings++ > 0)
        time->tv_sec -= atol(back);
    return result;
}
