#include "platform/native/ChildProcesses.h"

#ifdef __linux__

#include <csignal>
#include <dirent.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// The command name and the parent of a process, from /proc/PID/stat: "PID (NAME) STATE PPID ...".
// The name may hold blanks and parentheses of its own, so it ends at the last ')'.
bool readNameAndParent(pid_t process, std::string &name, pid_t &parent)
{
    std::ifstream file("/proc/" + std::to_string(process) + "/stat");
    std::string stat;
    if (!std::getline(file, stat))
        return false;
    const std::string::size_type open = stat.find('(');
    const std::string::size_type close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    name = stat.substr(open + 1, close - open - 1);
    std::istringstream rest(stat.substr(close + 1));
    char state = 0;
    return static_cast<bool>(rest >> state >> parent);
}

// Through the system calls themselves: glibc 2.36's <sys/pidfd.h> declares its wrappers
// without C linkage for C++.
int openProcess(pid_t process)
{
    return static_cast<int>(syscall(SYS_pidfd_open, process, 0));
}

void killProcess(int process)
{
    syscall(SYS_pidfd_send_signal, process, SIGKILL, nullptr, 0);
}

bool hasEnded(int process)
{
    // A process descriptor becomes readable when its process ends.
    pollfd ended = {process, POLLIN, 0};
    return poll(&ended, 1, 0) != 0;
}

void endIfItRuns(pid_t child, const std::string &command)
{
    // The number read from the list may belong to another process by now: the child may have
    // ended and been collected meanwhile (by another thread), and its number reused. So the
    // process is held by a descriptor first, checked through its number while that descriptor
    // shows it still running (its number cannot be reused then), and signalled through the
    // descriptor, which never reaches another process. Where the system cannot hold a
    // process so, nothing is ended: the helpers end by themselves, only later.
    const int process = openProcess(child);
    if (process < 0)
        return;
    std::string name;
    pid_t parent = 0;
    if (readNameAndParent(child, name, parent) && parent == getpid() && name == command &&
        !hasEnded(process))
        killProcess(process);
    close(process);
}

} // namespace

void ChildProcesses::endRunning(const std::string &fileName)
{
    // Linux names a process after the file name of its program, cut to 15 characters.
    const std::string command = fileName.substr(0, 15);
    // Each thread lists the children that it started.
    DIR *threads = opendir("/proc/self/task");
    if (!threads)
        return;
    while (const dirent *thread = readdir(threads)) {
        if (thread->d_name[0] == '.')
            continue;
        std::ifstream children(std::string("/proc/self/task/") + thread->d_name + "/children");
        pid_t child = 0;
        while (children >> child)
            endIfItRuns(child, command);
    }
    closedir(threads);
}

#else

void ChildProcesses::endRunning(const std::string &) {}

#endif
