# The print-out: the PDF writer (read back with zlib).
find_package(ZLIB REQUIRED)
vendrisa_strumenta_per_fuzz(vendrisa_print)
vendrisa_bersaglio_fuzz(fuzz_pdf vendrisa_print ZLIB::ZLIB)
