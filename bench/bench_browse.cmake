tovra_bench(bench_browse SOURCES bench_browse.cpp LIBS tovra_bill_ui tovra_testsupport)
target_compile_definitions(bench_browse PRIVATE
  TOVRA_ADMIN_PATH="$<TARGET_FILE:tovra-admin>")
add_dependencies(bench_browse tovra-admin)
