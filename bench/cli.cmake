# Card files for bench/cli_check.sh and bench/cli_pdf.sh.
add_executable(cli_schede ${CMAKE_CURRENT_LIST_DIR}/cli_schede.cpp)
target_link_libraries(cli_schede PRIVATE vendrisa_card)
target_compile_options(cli_schede PRIVATE ${VENDRISA_WARNINGS})
