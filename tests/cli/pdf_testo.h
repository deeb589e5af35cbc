#pragma once
// Text of a PDF page by page, through pdftotext.

#include <string>
#include <vector>

namespace vendrisa::test
{

bool PdftotextDisponibile();
// One string per page (pdftotext separates pages with a form feed); empty when it fails.
std::vector<std::string> PagineDelPdf(const std::string& pdf);

} // namespace vendrisa::test
