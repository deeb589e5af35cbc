# The spell check's personal word list: 300,000 words read in linear time against the
# quadratic road it replaced, and the checker's whole load with and without such a list.
add_executable(bench_ortografia ${CMAKE_CURRENT_LIST_DIR}/ortografia_bench.cpp)
target_link_libraries(bench_ortografia PRIVATE vendrisa_widgets benchmark::benchmark)
target_compile_options(bench_ortografia PRIVATE ${VENDRISA_WARNINGS})
