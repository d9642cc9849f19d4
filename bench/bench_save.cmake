tovra_bench(bench_save SOURCES bench_save.cpp LIBS tovra_bill tovra_testsupport)
