#pragma once
// The text of a spreadsheet cell, as vd4 xlsx hands it to libxlsxwriter.

#include <cstddef>
#include <string>
#include <string_view>

namespace vendrisa::cli
{

// What one cell holds. libxlsxwriter counts it on the text it is given, escapes included.
constexpr std::size_t CaratteriMassimiCella = 32767;

// UTF-8 text in the form the shared strings of a workbook carry it: every character XML 1.0
// cannot hold (U+0000..U+001F but TAB and LF, then U+FFFE and U+FFFF) as _xHHHH_, which the
// readers turn back into the character, and the underscore that starts a literal "_xHHHH_"
// as _x005F_, so that those letters stay letters. CR is among the escaped ones: an XML reader
// would read it back as LF. Nothing is dropped, and libxlsxwriter finds nothing left to
// escape (it would take the other controls itself, never NUL, which ends its C string, nor
// the literal "_xHHHH_").
std::string TestoCella(std::string_view utf8);

// Characters of UTF-8 text, counted as libxlsxwriter counts them against the limit.
std::size_t Caratteri(std::string_view utf8);

} // namespace vendrisa::cli
