#pragma once

// The threads of this process, as the system's process table shows them.
class ProcessThreads
{
public:
    // True when every thread but the calling one sleeps: none is running,
    // waiting for a processor or in a file-system call. A plug-in's own
    // message thread with messages left to handle is never asleep, however
    // long a loaded machine keeps it waiting.
    static bool othersAreAsleep();
};
