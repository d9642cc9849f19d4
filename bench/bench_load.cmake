tovra_bench(bench_load SOURCES bench_load.cpp LIBS tovra_bill tovra_testsupport)
target_compile_definitions(bench_load PRIVATE TOVRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
