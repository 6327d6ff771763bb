#include "ProcessThreads.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

bool ProcessThreads::othersAreAsleep()
{
    namespace fs = std::filesystem;
    const auto self = std::to_string ((long) syscall (SYS_gettid));
    std::error_code error;
    for (fs::directory_iterator it ("/proc/self/task", error), end; ! error && it != end; it.increment (error))
    {
        if (it->path().filename() == self)
            continue;
        std::ifstream stat (it->path() / "stat");
        std::string line;
        if (! std::getline (stat, line))
            continue; // the thread has ended
        // The state follows the thread's name, which is in brackets and may
        // hold spaces and brackets itself.
        const auto nameEnd = line.rfind (')');
        if (nameEnd == std::string::npos || nameEnd + 2 >= line.size())
            continue;
        const char state = line[nameEnd + 2];
        if (state == 'R' || state == 'D')
            return false;
    }
    return true;
}
