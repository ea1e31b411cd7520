/* LD_PRELOAD shim for the peer comparison: makes a pseudo-terminal answer
 * the two questions a peer asks of a real port that a pseudo-terminal
 * cannot, so that the peer keeps the port open and runs as it does on
 * hardware. Only calls that fail are changed; every other answer is the
 * system's own.
 *
 * - Modem lines: the kernel answers TIOCMGET, TIOCMSET, TIOCMBIS and
 *   TIOCMBIC on a pseudo-terminal with ENOTTY, which CuteCom (through
 *   QSerialPort) reports as a device error. Here they answer as a
 *   null-modem cable with DSR, CTS and DCD tied high would.
 * - udev: GTKTerm asks udev for the port's device when it opens it and
 *   closes the port when udev knows none, which is always so for a
 *   pseudo-terminal (devpts has no sysfs entry). Here a /dev/pts/ path
 *   udev does not know is answered with /dev/null's device, which udev
 *   always has; the caller only tests it for NULL and compares later events
 *   by path, so no event of the real /dev/null touches the port.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <string.h>
#include <sys/ioctl.h>

typedef int (*IoctlFn)(int, unsigned long, ...);

int ioctl(int fd, unsigned long request, ...) {
    static IoctlFn real;
    if (!real) real = (IoctlFn)dlsym(RTLD_NEXT, "ioctl");
    va_list ap;
    va_start(ap, request);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    const int saved = errno;
    const int r = real(fd, request, arg);
    if (r == 0 || errno != ENOTTY) return r;
    switch (request) {
    case TIOCMGET:
        *(int*)arg = TIOCM_DTR | TIOCM_RTS | TIOCM_CTS | TIOCM_DSR | TIOCM_CAR;
        errno = saved;
        return 0;
    case TIOCMSET:
    case TIOCMBIS:
    case TIOCMBIC:
        errno = saved;
        return 0;
    default:
        return r;
    }
}

/* GUdevClient and GUdevDevice are opaque here: the shim needs no headers of
 * libgudev, and is loaded into programs that do not use it at all. */
typedef void* (*QueryByFileFn)(void* client, const char* path);

void* g_udev_client_query_by_device_file(void* client, const char* path) {
    static QueryByFileFn real;
    if (!real) real = (QueryByFileFn)dlsym(RTLD_NEXT, "g_udev_client_query_by_device_file");
    if (!real) return NULL;
    void* device = real(client, path);
    if (device || !path || strncmp(path, "/dev/pts/", 9) != 0) return device;
    return real(client, "/dev/null");
}
