// Starts a program under an X server and times it until a top-level window with a given
// title is mapped; then reads the program's memory and ends it.
//   window_wait TITLE RUNS -- PROGRAM ARGS...
// Prints one line per run: "<milliseconds> <resident kB> <CPU milliseconds>".
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

std::string property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop, xcb_atom_t type)
{
    xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, type, 0, 1024), nullptr);
    std::string s;
    if (r) {
        s.assign(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r)));
        std::free(r);
    }
    return s;
}

// CPU time of all the program's threads so far, in milliseconds: a figure that a busy
// machine stretches far less than the wall time.
double cpuMs(pid_t pid)
{
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    double ns = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            std::ifstream f(dir + "/" + e->d_name + "/schedstat");
            double t = 0;
            if (f >> t)
                ns += t;
        }
        closedir(d);
    }
    return ns / 1e6;
}

long residentKb(pid_t pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

}

int main(int argc, char** argv)
{
    if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
        std::fprintf(stderr, "usage: window_wait TITLE RUNS -- PROGRAM ARGS...\n");
        return 2;
    }
    const std::string title = argv[1];
    const int runs = std::atoi(argv[2]);
    // A server just started may not take connections yet.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    for (int i = 0; i < 50 && xcb_connection_has_error(c); ++i) {
        xcb_disconnect(c);
        usleep(100000);
        c = xcb_connect(nullptr, nullptr);
    }
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "window_wait: no X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t netName = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    xcb_flush(c);
    fcntl(xcb_get_file_descriptor(c), F_SETFD, FD_CLOEXEC);   // not handed to the programs timed

    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            execvp(argv[4], argv + 4);
            _exit(127);
        }
        bool seen = false;
        pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
        while (!seen) {
            xcb_generic_event_t* e = xcb_poll_for_event(c);
            if (!e) {
                if (poll(&pfd, 1, 60000) <= 0 || xcb_connection_has_error(c))
                    break;
                continue;
            }
            if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const xcb_window_t w = reinterpret_cast<xcb_map_notify_event_t*>(e)->window;
                seen = property(c, w, netName, utf8) == title || property(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING) == title;
            }
            std::free(e);
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const long kb = residentKb(pid);
        const double cpu = cpuMs(pid);
        // Asked to end first, so a profiler wrapped around the program can write its data.
        kill(pid, SIGTERM);
        for (int i = 0; i < 50 && waitpid(pid, nullptr, WNOHANG) == 0; ++i)
            usleep(100000);
        if (waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (!seen) {
            std::fprintf(stderr, "window_wait: no window \"%s\" from %s\n", title.c_str(), argv[4]);
            return 1;
        }
        std::printf("%.1f %ld %.1f\n", ms, kb, cpu);
        std::fflush(stdout);
    }
    xcb_disconnect(c);
    return 0;
}
