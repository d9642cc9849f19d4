tovra_bench(bench_recordset
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_recordset.cpp
  LIBS tovra_recordset)
