#pragma once

#include <juce_core/juce_core.h>

// Writes a whole file the host was asked for without ever deleting what
// stands at its path. A path that names a descriptor of the process
// (/dev/stdout, /dev/fd/N) is written through that descriptor, which the
// caller opened as it chose. A regular file, or none, is replaced whole by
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
    static bool write (const juce::File& file, const juce::MemoryBlock& bytes, juce::String& error);
};
