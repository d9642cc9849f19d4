tovra_bench(bench_hints SOURCES bench_hints.cpp LIBS tovra_bill_ui tovra_testsupport)
target_compile_definitions(bench_hints PRIVATE
  TOVRA_ADMIN_PATH="$<TARGET_FILE:tovra-admin>")
add_dependencies(bench_hints tovra-admin)
