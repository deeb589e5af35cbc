#pragma once
// An ICC profile of sRGB (IEC 61966-2.1), built here rather than read from a file: the
// output intent of every PDF the program writes. Version 2, display class, the standard
// primaries adapted to D50 and the sRGB tone curve as a table.

#include <string>

namespace vendrisa
{

const std::string& ProfiloSrgb();

} // namespace vendrisa
