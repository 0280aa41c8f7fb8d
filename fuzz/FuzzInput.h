#pragma once
// Splits a fuzz input into typed values: integers and flags from the front, strings of a length
// the input chooses, then the rest. Our own small reader, so that the targets build with any
// compiler in the replay build as well as under libFuzzer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <limits>
#include <type_traits>

class FuzzInput
{
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t remainingBytes() const { return size_; }

    template <typename T> T ConsumeIntegral()
    {
        return ConsumeIntegralInRange<T>(std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    }

    // A value in [low, high]; low when the input is used up.
    template <typename T> T ConsumeIntegralInRange(T low, T high)
    {
        static_assert(std::is_integral_v<T>);
        if (high <= low) return low;
        using U = std::make_unsigned_t<T>;
        // Cast before widening: a narrow type's difference is promoted to int and may be negative.
        const uint64_t span = uint64_t(U(U(high) - U(low)));
        uint64_t value = 0;
        for (uint64_t covered = 0; covered < span && size_ > 0; covered = (covered << 8) | 0xff) {
            value = (value << 8) | *data_++;
            --size_;
        }
        if (span != UINT64_MAX) value %= span + 1;
        return T(U(U(low) + U(value)));
    }

    bool ConsumeBool() { return ConsumeIntegral<uint8_t>() & 1; }

    template <typename T, size_t N> T PickValueInArray(const T (&values)[N])
    {
        return values[ConsumeIntegralInRange<size_t>(0, N - 1)];
    }

    // Up to maxLength bytes, ended by a backslash not followed by another (a doubled one is one
    // backslash), so the fuzzer can grow and shrink each string on its own.
    std::string ConsumeRandomLengthString(size_t maxLength)
    {
        std::string out;
        while (size_ > 0 && out.size() < maxLength) {
            const char c = char(*data_++);
            --size_;
            if (c == '\\' && size_ > 0) {
                const char next = char(*data_);
                if (next != '\\') break;
                ++data_;
                --size_;
            }
            out += c;
        }
        return out;
    }

    std::string ConsumeRemainingBytesAsString()
    {
        std::string out(reinterpret_cast<const char*>(data_), size_);
        data_ += size_;
        size_ = 0;
        return out;
    }

private:
    const uint8_t* data_;
    size_t size_;
};
