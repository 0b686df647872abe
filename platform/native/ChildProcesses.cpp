#include "ChildProcesses.h"

#ifdef __linux__

#include <csignal>
#include <dirent.h>
#include <fstream>
#include <sys/types.h>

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
        while (children >> child) {
            std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
            std::string name;
            if (std::getline(comm, name) && name == command)
                kill(child, SIGKILL);
        }
    }
    closedir(threads);
}

#else

void ChildProcesses::endRunning(const std::string &) {}

#endif
