#pragma once

#include <cstdint>

namespace halvane::hvl
{
/** A byte input with a position, as the archive's entry streams provide it.

    One thread at a time uses a given input.
*/
class Input
{
public:
    virtual ~Input() = default;

    /** Copies up to `count` bytes from the position and advances it; returns the number copied (0 at the end). */
    virtual int read (void* buffer, int count) = 0;

    /** Reads one text line including its newline into `buffer`, always zero-terminated within `capacity`. */
    virtual void readLine (char* buffer, unsigned capacity) = 0;

    /** Big-endian numbers: the first byte read is the most significant. Missing bytes at the end count as 0. */
    virtual std::uint16_t readUInt16BE();
    virtual std::uint32_t readUInt32BE();
    virtual std::uint8_t readByte();

    /** An operation the input does not support; throws. */
    virtual void unimplemented() = 0;

    /** Origin 0: position = offset; 1: position += offset; 2: position = size - offset; others: nothing. */
    virtual void seek (int offset, int origin) = 0;

    virtual unsigned getPosition() = 0;

    /** True when nothing more can be read. */
    virtual bool isExhausted() = 0;

    virtual void close() = 0;

    virtual int getSize() = 0;
};

} // namespace halvane::hvl
