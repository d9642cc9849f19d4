tovra_bench(bench_startup SOURCES bench_startup.cpp LIBS tovra_plugin_link tovra_bill_ui tovra_testsupport)
target_compile_definitions(bench_startup PRIVATE
  TOVRA_ADMIN_PATH="$<TARGET_FILE:tovra-admin>")
add_dependencies(bench_startup tovra-admin)
