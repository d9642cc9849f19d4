tovra_bench(bench_line_post
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_line_post.cpp
  LIBS tovra_bill tovra_scripted_ui)
