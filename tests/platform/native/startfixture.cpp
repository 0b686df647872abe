// A program for the program-start tests. It notes what it got in two files beside itself:
// "environment", its environment as NAME=value strings each ending in a NUL (the form of
// /proc/PID/environ), and then "marker", its arguments and its open descriptors, one a line.
// Then it waits (at most ten seconds) until a file "release" exists beside itself, and ends.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

int main(int argc, char *argv[])
{
    // Before this program opens anything of its own.
    std::vector<std::string> descriptors;
    if (DIR *folder = opendir("/proc/self/fd")) {
        while (const dirent *entry = readdir(folder)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && name != std::to_string(dirfd(folder)))
                descriptors.push_back(name);
        }
        closedir(folder);
    }

    const std::string self = argv[0];
    const std::string beside = self.substr(0, self.rfind('/') + 1);
    {
        std::ofstream out(beside + "environment", std::ios::binary);
        for (char **variable = environ; *variable; ++variable)
            out << *variable << '\0';
    }
    {
        // Written aside and renamed, so that whoever waits for it reads it whole.
        std::ofstream out(beside + "marker.part");
        out << "argc=" << argc << "\n";
        for (int i = 0; i < argc; ++i)
            out << "argv" << i << "=" << argv[i] << "\n";
        for (const std::string &descriptor : descriptors)
            out << "fd=" << descriptor << "\n";
    }
    std::rename((beside + "marker.part").c_str(), (beside + "marker").c_str());

    const std::string release = beside + "release";
    for (int i = 0; i < 1000 && !std::ifstream(release); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 0;
}
