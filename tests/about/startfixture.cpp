// A program for the program-start tests. It writes its arguments to the file that
// PAVLON_START_MARKER names, then waits (at most ten seconds) until the file that
// PAVLON_START_RELEASE names exists, and ends.

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

int main(int argc, char *argv[])
{
    const char *marker = std::getenv("PAVLON_START_MARKER");
    const char *release = std::getenv("PAVLON_START_RELEASE");
    if (!marker || !release)
        return 2;
    {
        std::ofstream out(marker);
        out << "argc=" << argc << "\n";
        for (int i = 0; i < argc; ++i)
            out << "argv" << i << "=" << argv[i] << "\n";
    }
    for (int i = 0; i < 1000 && !std::ifstream(release); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 0;
}
