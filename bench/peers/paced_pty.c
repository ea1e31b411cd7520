/* The device for the peer comparison: a pseudo-terminal whose master writes
 * at a steady pace, the same bytes bench_datapath's paced mode sends.
 *
 *   paced_pty BYTES_PER_SECOND PERIOD_MS text|binary MAX_SECONDS READY_FILE
 *
 * Creates the pseudo-terminal, writes the slave's path into READY_FILE
 * (whole, by a rename) and waits for SIGUSR1. Then writes one piece each
 * period at absolute deadlines, so that time spent writing never shifts the
 * pace, until SIGUSR2, SIGTERM or MAX_SECONDS. What the program sends is
 * read and counted, as a device would take it. Then prints one line: the
 * bytes written, how far the writes fell behind their deadlines at worst, and
 * the bytes the program sent. A program that stops reading fills the
 * pseudo-terminal's buffer; the writes then block and the lag shows it.
 * After SIGUSR2 or MAX_SECONDS the master stays open until SIGTERM, so that
 * the program can be closed without first seeing its device hang up.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static volatile sig_atomic_t g_stop, g_end;

static void onStop(int sig) {
    g_stop = 1;
    if (sig != SIGUSR2) g_end = 1;
}

/* xorshift32, seeded as bench_datapath's FloodData: printable text with CR LF
 * every 64 bytes, or bytes of every value. */
static uint32_t g_state = 0x2545F491u;
static uint64_t g_position;

static uint32_t nextRandom(void) {
    g_state ^= g_state << 13;
    g_state ^= g_state >> 17;
    g_state ^= g_state << 5;
    return g_state;
}

static void fill(char* out, size_t n, int binary) {
    for (size_t i = 0; i < n; ++i, ++g_position) {
        if (binary) {
            out[i] = (char)(nextRandom() & 0xFF);
        } else {
            const unsigned column = (unsigned)(g_position % 64);
            out[i] = column == 62 ? '\r' : column == 63 ? '\n' : (char)(0x20 + nextRandom() % 95);
        }
    }
}

/* Bytes due from the start up to the end of period k: 115200 baud is 115.2
 * bytes every 10 ms, so the pieces differ by a byte and the total never
 * drifts. */
static uint64_t dueBy(long rate, int periodMs, long k) {
    return (uint64_t)k * (uint64_t)rate * (uint64_t)periodMs / 1000u;
}

static double seconds(const struct timespec* t) {
    return (double)t->tv_sec + (double)t->tv_nsec / 1e9;
}

int main(int argc, char** argv) {
    if (argc != 6) {
        fprintf(stderr, "usage: paced_pty BYTES_PER_SECOND PERIOD_MS text|binary MAX_SECONDS READY_FILE\n");
        return 2;
    }
    const long rate = atol(argv[1]);
    const int periodMs = atoi(argv[2]);
    const int binary = strcmp(argv[3], "binary") == 0;
    const long periods = atol(argv[4]) * 1000 / periodMs;
    if (rate <= 0 || periodMs <= 0) return 2;

    /* SIGUSR1 waited for with sigwait; SIGUSR2 and SIGTERM interrupt a
     * blocked write (no SA_RESTART). */
    sigset_t go;
    sigemptyset(&go);
    sigaddset(&go, SIGUSR1);
    sigprocmask(SIG_BLOCK, &go, NULL);
    struct sigaction stop;
    memset(&stop, 0, sizeof stop);
    stop.sa_handler = onStop;
    sigaction(SIGTERM, &stop, NULL);
    sigaction(SIGINT, &stop, NULL);
    sigaction(SIGUSR2, &stop, NULL);

    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        perror("paced_pty: pseudo-terminal");
        return 1;
    }
    char tmp[4096];
    snprintf(tmp, sizeof tmp, "%s.tmp", argv[5]);
    FILE* ready = fopen(tmp, "w");
    if (!ready || fprintf(ready, "%s\n", ptsname(master)) < 0 || fclose(ready) != 0 || rename(tmp, argv[5]) != 0) {
        perror("paced_pty: ready file");
        return 1;
    }

    int sig = 0;
    while (!g_stop && sigwait(&go, &sig) != 0) {
    }
    if (g_stop) return 0;

    static char piece[1 << 16];
    uint64_t written = 0, sent = 0;
    double worstLag = 0;
    struct timespec deadline, start, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    deadline = start;
    for (long k = 0; k < periods && !g_stop; ++k) {
        const size_t n = (size_t)(dueBy(rate, periodMs, k + 1) - dueBy(rate, periodMs, k));
        fill(piece, n, binary);
        size_t done = 0;
        while (done < n && !g_stop) {
            const ssize_t r = write(master, piece + done, n - done);
            if (r > 0) done += (size_t)r;
            else if (!(r < 0 && errno == EINTR)) g_stop = 1;
        }
        written += done;
        struct pollfd in = {master, POLLIN, 0};
        while (poll(&in, 1, 0) == 1 && (in.revents & POLLIN)) {
            const ssize_t r = read(master, piece, sizeof piece);
            if (r <= 0) break;
            sent += (uint64_t)r;
        }
        clock_gettime(CLOCK_MONOTONIC, &now);
        const double lag = seconds(&now) - seconds(&deadline);
        if (lag > worstLag) worstLag = lag;
        deadline.tv_nsec += (long)periodMs * 1000000L;
        while (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_nsec -= 1000000000L;
            ++deadline.tv_sec;
        }
        while (!g_stop && clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, NULL) == EINTR) {
        }
    }
    clock_gettime(CLOCK_MONOTONIC, &now);
    printf("%llu bytes in %.1f s, worst lag %.0f ms, %llu bytes sent by the program\n", (unsigned long long)written,
           seconds(&now) - seconds(&start), worstLag * 1000, (unsigned long long)sent);
    fflush(stdout);
    while (!g_end) pause();
    return 0;
}
