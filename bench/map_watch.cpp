// map_watch [--linger MS] PROGRAM [ARGS...]: starts PROGRAM, ends it MS milliseconds (by default none)
// after its first top-level window is mapped, and prints the milliseconds from exec to that MapNotify,
// the program's peak RSS in KiB and the CPU milliseconds it used.
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double elapsedMs(const timespec& from, const timespec& to)
{
    return double(to.tv_sec - from.tv_sec) * 1e3 + double(to.tv_nsec - from.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    int first = 1;
    long lingerMs = 0;
    if (argc > 2 && std::strcmp(argv[1], "--linger") == 0) {
        lingerMs = std::atol(argv[2]);
        first = 3;
    }
    if (argc <= first) {
        std::fprintf(stderr, "usage: map_watch [--linger MS] PROGRAM [ARGS...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "map_watch: no X display\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[first], argv + first);
        _exit(127);
    }

    bool mapped = false;
    timespec end{};
    const int fd = ConnectionNumber(display);
    while (!mapped) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect) {
                clock_gettime(CLOCK_MONOTONIC, &end);
                mapped = true;
                break;
            }
        }
        if (mapped)
            break;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval timeout{30, 0};
        if (select(fd + 1, &readable, nullptr, nullptr, &timeout) <= 0) {
            std::fprintf(stderr, "map_watch: no window within 30 s\n");
            kill(child, SIGKILL);
            return 1;
        }
    }
    // What the window does right after its map, its first paint, counts in its peak.
    if (lingerMs > 0) {
        const timespec linger{lingerMs / 1000, (lingerMs % 1000) * 1000000};
        nanosleep(&linger, nullptr);
    }
    kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double cpuMs = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    std::printf("%.3f %ld %.3f\n", elapsedMs(start, end), usage.ru_maxrss, cpuMs);
    return 0;
}
