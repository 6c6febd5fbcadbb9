#pragma once
// std::from_chars for every arithmetic type, on every standard library the game is built with: the
// libc++ of the WebAssembly toolchain (14) has it for integers only, so there the floating-point forms
// go through strtod with from_chars's own rules (no leading space or '+', no hexadecimal, the value
// left alone when it is out of range). The program never changes the C locale, so '.' is the point.
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>

namespace hm {

// The floating-point reading where the library has none of its own; always built, so that the native
// tests hold it to std::from_chars.
template <class T>
std::from_chars_result FromCharsByStrtod(const char* first, const char* last, T& out) {
    static_assert(std::is_floating_point_v<T>);
    std::string text(first, last);
    const std::size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
    auto starts = [&](char c) {
        return c == '.' || (c >= '0' && c <= '9') || c == 'i' || c == 'I' || c == 'n' || c == 'N';
    };
    if (text.size() == sign || !starts(text[sign])) return {first, std::errc::invalid_argument};
    // "0x1p3" reads as 0 followed by "x1p3", as from_chars reads it.
    if (text.size() > sign + 1 && text[sign] == '0' && (text[sign + 1] == 'x' || text[sign + 1] == 'X'))
        text.resize(sign + 1);
    char* end = nullptr;
    errno = 0;
    const T value = std::is_same_v<T, float> ? static_cast<T>(std::strtof(text.c_str(), &end))
                                             : static_cast<T>(std::strtod(text.c_str(), &end));
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    out = value;
    return {stop, std::errc()};
}

template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& out) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, out);
#else
    if constexpr (std::is_floating_point_v<T>)
        return FromCharsByStrtod(first, last, out);
    else
        return std::from_chars(first, last, out);
#endif
}

}  // namespace hm
