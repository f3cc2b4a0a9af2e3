#include "hvlInput.h"

#include <cstddef>

namespace halvane::hvl
{
namespace
{
    template <std::size_t numBytes>
    std::uint32_t readBigEndian (Input& input)
    {
        // Bytes the input no longer has stay 0, so a short read gives a defined value.
        std::uint8_t bytes[numBytes] = {};
        input.read (bytes, numBytes);

        std::uint32_t value = 0;

        for (auto byte : bytes)
            value = (value << 8) | std::uint32_t (byte);

        return value;
    }
} // namespace

std::uint16_t Input::readUInt16BE() { return static_cast<std::uint16_t> (readBigEndian<2> (*this)); }

std::uint32_t Input::readUInt32BE() { return readBigEndian<4> (*this); }

std::uint8_t Input::readByte() { return static_cast<std::uint8_t> (readBigEndian<1> (*this)); }

} // namespace halvane::hvl
