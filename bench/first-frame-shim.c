/* Preloaded into the show by bench_frames: the first buffer swap reports the monotonic time and ends
   the process, so the start-up time covers everything up to the first drawn frame. */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

void glutSwapBuffers(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    fprintf(stderr, "first-frame %.6f\n", (double)now.tv_sec + (double)now.tv_nsec * 1e-9);
    _exit(0);
}
