# Reading and writing a full card in memory against merely splitting its bytes into lines,
# and reading a 200 MB card file (time and peak memory).
add_executable(bench_card ${CMAKE_CURRENT_LIST_DIR}/card_bench.cpp)
target_link_libraries(bench_card PRIVATE vendrisa_card benchmark::benchmark)
target_compile_options(bench_card PRIVATE ${VENDRISA_WARNINGS})

add_executable(bench_card_grande ${CMAKE_CURRENT_LIST_DIR}/card_grande.cpp)
target_link_libraries(bench_card_grande PRIVATE vendrisa_card)
target_compile_options(bench_card_grande PRIVATE ${VENDRISA_WARNINGS})
