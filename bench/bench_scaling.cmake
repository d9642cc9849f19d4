tovra_bench(bench_scaling SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_scaling.cpp LIBS tovra_bill tovra_testsupport)
