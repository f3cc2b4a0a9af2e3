#pragma once

// Layout of the paged resource archive (".cpt5"), shared by the reader and the packer tool.
// Every number in the file is unsigned and little-endian. This header needs nothing but the
// standard library so that tools can use it without JUCE.

#include <cstdint>

namespace halvane::hvl::cpt
{
/** The file is addressed in pages of this many bytes; page 0 holds only the scramble flag (and seed). */
constexpr std::uint32_t pageSize = 4096;

/** Byte 0: 1 marks a scrambled archive (not supported by this reader); any other value is plain. */
constexpr std::uint8_t scrambledFlag = 1;

constexpr std::uint32_t magicOffset = 4096;
constexpr std::uint32_t magic = 0xF00B04FFu;

/** Major and minor version (2 bytes each) at 4100; the reader accepts major + minor * 0.01 == 5.0. */
constexpr std::uint16_t majorVersion = 5;
constexpr std::uint16_t minorVersion = 0;

/** A 32-bit field at 4104 that is kept but used by nothing. */
constexpr std::uint32_t reservedFieldOffset = 4104;

/** "INFO", then the length n and n bytes of UTF-8 information text. */
constexpr std::uint32_t infoTagOffset = 4108;
constexpr char infoTag[4] = { 'I', 'N', 'F', 'O' };

/** At 4116 + n: "IDX!", a skipped 32-bit field, the entry count, then the entries. */
constexpr char indexTag[4] = { 'I', 'D', 'X', '!' };

/** Index entry: kind (2), name length L (4), name (L), offset (4), size (4), id (4), parent id (4). */
constexpr std::uint16_t directoryKind = 1;
constexpr std::uint16_t fileKind = 0;
constexpr std::uint32_t entryBytesWithoutName = 2 + 4 + 4 + 4 + 4 + 4;

} // namespace halvane::hvl::cpt
