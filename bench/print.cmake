# The print-out to PDF in-process, and the reflow of a very long memo line.
add_executable(bench_print ${CMAKE_CURRENT_LIST_DIR}/print_bench.cpp
    ${PROJECT_SOURCE_DIR}/tests/print/superficie_registrata.cpp)
find_package(ZLIB REQUIRED)
target_link_libraries(bench_print PRIVATE vendrisa_print_qt benchmark::benchmark Qt6::Gui ZLIB::ZLIB)
# The literal reflow, the full card and the recording surface live with the tests that also
# use them.
target_include_directories(bench_print PRIVATE ${PROJECT_SOURCE_DIR}/tests/print)
target_compile_options(bench_print PRIVATE ${VENDRISA_WARNINGS})
