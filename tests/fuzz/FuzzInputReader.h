#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Reads a fuzz input from front to back, so seed inputs can be written by
// hand; an exhausted input reads as zeros.
class FuzzInputReader
{
public:
    FuzzInputReader (const std::uint8_t* input, std::size_t inputSize) : data (input), size (inputSize) {}

    bool isExhausted() const { return position >= size; }
    std::size_t getRemaining() const { return size - position; }

    std::uint8_t nextByte() { return position < size ? data[position++] : 0; }

    int nextUint16()
    {
        const int low = nextByte();
        return low | (nextByte() << 8);
    }

    // Up to count bytes; fewer when the input ends first.
    std::size_t nextBytes (std::uint8_t* destination, std::size_t count)
    {
        count = std::min (count, getRemaining());
        std::copy (data + position, data + position + count, destination);
        position += count;
        return count;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};
