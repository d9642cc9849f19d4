tovra_bench(bench_save SOURCES bench_save.cpp LIBS tovra_bill tovra_testsupport)
target_compile_definitions(bench_save PRIVATE TOVRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
