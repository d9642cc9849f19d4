tovra_bench(bench_search SOURCES bench_search.cpp LIBS tovra_bill tovra_scripted_ui tovra_testsupport)
target_compile_definitions(bench_search PRIVATE
  TOVRA_ADMIN_PATH="$<TARGET_FILE:tovra-admin>")
add_dependencies(bench_search tovra-admin)
