#pragma once

#include <juce_core/juce_core.h>

// Writes a whole file the host was asked for without ever deleting what
// stands at its path. A path that names a descriptor the caller handed over
// (/dev/stdout, /dev/fd/N, or a link to one) is written through that
// descriptor, as the caller opened it; one the host opened itself is not the
// caller's to name. A regular file, or none, is replaced whole by
// WholeFileWriter: a failed or killed run leaves the old file or none, never
// half of one; a link stays a link and the file keeps its permissions.
// Anything else there (a device such as /dev/null, a FIFO, a terminal) is
// written through as it is, since replacing it would break every other
// program that uses it. In a shared folder with the sticky bit (as /tmp),
// another user's link is not followed, nor another user's file or FIFO
// written, as the system protects them there.
class OutputFile
{
public:
    // Notes which descriptors the caller handed over: called first thing,
    // before anything opens one of its own.
    static void keepCallersDescriptors();

    static bool write (const juce::File& file, const juce::MemoryBlock& bytes, juce::String& error);

private:
    // Beyond the descriptors shells hand over (bash's >(...) uses 63).
    static constexpr int maxCallersDescriptor = 1024;
};
