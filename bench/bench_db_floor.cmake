tovra_bench(bench_db_floor SOURCES bench_db_floor.cpp LIBS tovra_db tovra_testsupport)
