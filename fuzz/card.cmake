# libFuzzer target over the two card file readers. The card library itself is instrumented
# too, or the fuzzer would see no coverage of the code it is meant to explore.
target_compile_options(vendrisa_card PRIVATE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)

add_executable(fuzz_leggi_scheda ${CMAKE_CURRENT_LIST_DIR}/fuzz_leggi_scheda.cpp)
target_link_libraries(fuzz_leggi_scheda PRIVATE vendrisa_card)
target_compile_options(fuzz_leggi_scheda PRIVATE ${VENDRISA_WARNINGS}
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
target_link_options(fuzz_leggi_scheda PRIVATE -fsanitize=fuzzer,address,undefined)
