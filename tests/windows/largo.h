#pragma once
// A UTF-8 path as the Win32 API takes it, for the tests' own calls to Windows.

#include <windows.h>

#include <string>

namespace vendrisa::test
{

inline std::wstring Largo(const std::string& s)
{
    std::wstring w(s.size() + 1, L'\0');
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &w[0],
                                        static_cast<int>(w.size()));
    w.resize(static_cast<size_t>(n));
    return w;
}

} // namespace vendrisa::test
