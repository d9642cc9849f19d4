tovra_bench(bench_summary SOURCES bench_summary.cpp LIBS tovra_bill_ui tovra_testsupport Firebird::fbclient)
target_compile_definitions(bench_summary PRIVATE
  TOVRA_ADMIN_PATH="$<TARGET_FILE:tovra-admin>")
add_dependencies(bench_summary tovra-admin)
