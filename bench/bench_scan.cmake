tovra_bench(bench_scan SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_scan.cpp LIBS tovra_bill tovra_scripted_ui tovra_testsupport)
target_compile_definitions(bench_scan PRIVATE
  TOVRA_ADMIN_PATH="$<TARGET_FILE:tovra-admin>")
add_dependencies(bench_scan tovra-admin)
