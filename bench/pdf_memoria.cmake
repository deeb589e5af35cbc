# Peak memory of a many-card PDF kept in memory against one written as it goes
# (bench/pdf_memoria.sh).
add_executable(bench_pdf_memoria ${CMAKE_CURRENT_LIST_DIR}/pdf_memoria.cpp)
target_link_libraries(bench_pdf_memoria PRIVATE vendrisa_print_qt vendrisa_card Qt6::Gui)
target_compile_options(bench_pdf_memoria PRIVATE ${VENDRISA_WARNINGS})
