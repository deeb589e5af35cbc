# One keystroke in a memo (typing, fill count, gauge) at growing text sizes; the display lines
# of a whole memo, as save and print take them.
add_executable(bench_widgets ${CMAKE_CURRENT_LIST_DIR}/widgets_bench.cpp)
target_link_libraries(bench_widgets PRIVATE vendrisa_widgets benchmark::benchmark Qt6::Test)
target_compile_options(bench_widgets PRIVATE ${VENDRISA_WARNINGS})

# Opening a large card in the window against the parse of the same file.
add_executable(bench_apertura ${CMAKE_CURRENT_LIST_DIR}/apertura_bench.cpp)
target_include_directories(bench_apertura PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(bench_apertura PRIVATE vendrisa_editor benchmark::benchmark)
target_compile_options(bench_apertura PRIVATE ${VENDRISA_WARNINGS})
