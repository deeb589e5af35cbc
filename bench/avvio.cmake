# The bare Qt program the editor's start-up is compared with (bench/avvio.sh).
if(TARGET Qt6::Widgets)
    add_executable(bench_avvio_nudo ${CMAKE_CURRENT_LIST_DIR}/avvio_nudo.cpp)
    target_link_libraries(bench_avvio_nudo PRIVATE Qt6::Widgets)
    target_compile_options(bench_avvio_nudo PRIVATE ${VENDRISA_WARNINGS})
endif()
