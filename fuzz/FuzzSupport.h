#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// What the fuzz targets share. Each target is a function that libFuzzer calls with one input
// at a time; the same function also replays the inputs kept in fuzz/corpus/ (ReplayMain.cpp).

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

// Ends the run when the code under test breaks one of its promises, so that libFuzzer keeps
// the input as a crash and a replay of it fails.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

// Reads a fuzz input as a series of choices. Past the end of the input every read gives
// zeros, so that any input, however short, makes a whole set of choices.
class FuzzInput
{
public:
    FuzzInput(const std::uint8_t *data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {}

    std::uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    std::uint16_t u16() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(u16()) | std::uint32_t(u16()) << 16; }

    // Up to count bytes: fewer when the input runs out.
    std::string bytes(std::size_t count)
    {
        const std::size_t taken = std::min(count, m_size - m_pos);
        std::string result(reinterpret_cast<const char *>(m_data + m_pos), taken);
        m_pos += taken;
        return result;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};
