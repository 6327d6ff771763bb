#pragma once

#include <juce_core/juce_core.h>

// Writes a whole file the host was asked for without ever deleting what
// stands at its path. A regular file, or none, is replaced whole by
// WholeFileWriter: a failed or killed run leaves the old file or none, never
// half of one; a link stays a link and the file keeps its permissions.
// Anything else the system finds there (a device such as /dev/null, a FIFO,
// a terminal, a pipe reached through /dev/fd) is written through as it is,
// since replacing it would break every other program that uses it.
class OutputFile
{
public:
    static bool write (const juce::File& file, const juce::MemoryBlock& bytes, juce::String& error);
};
