tovra_bench(bench_order_import SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_order_import.cpp LIBS tovra_bill tovra_scripted_ui tovra_testsupport)
target_compile_definitions(bench_order_import PRIVATE
  TOVRA_ADMIN_PATH="$<TARGET_FILE:tovra-admin>")
add_dependencies(bench_order_import tovra-admin)
