# tovra_library(NAME folder-target SOURCES ... LIBS ...)
# A static library whose headers are included by path from src/ ("platform/db/connection.h").
# It exposes only its own folder's headers, not its subfolders' and not the rest of src/: a
# library sees its own folder plus the folders of what it links, so a missing link or an include
# across the layers fails to compile instead of working by accident. Where a folder holds more
# than one library, one that names headers in its SOURCES exposes those alone, and the others
# expose the folder's remaining headers.
function(tovra_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  # Headers are named by their path below src/ (below tests/ for the test support).
  set(here ${CMAKE_CURRENT_SOURCE_DIR})
  set(root "")
  foreach(candidate ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    cmake_path(IS_PREFIX candidate "${here}" NORMALIZE under)
    if(under)
      set(root ${candidate})
      break()
    endif()
  endforeach()
  if(NOT root)
    message(FATAL_ERROR "tovra_library(${name}): ${here} is neither under src/ nor under tests/")
  endif()
  file(RELATIVE_PATH folder ${root} ${here})
  # The product's own code builds without a warning; a new one stops the build where it is
  # written rather than piling up. Moc's generated files are compiled with the target too, and
  # are clean.
  if(root STREQUAL "${PROJECT_SOURCE_DIR}/src")
    target_compile_options(${name} PRIVATE -Werror)
  endif()
  set(view ${PROJECT_BINARY_DIR}/include/${name})
  target_include_directories(${name} PUBLIC ${view})
  target_link_libraries(${name} PUBLIC ${A_LIBS})

  set(named "")
  foreach(s ${A_SOURCES})
    if(s MATCHES "\\.(h|hpp)$")
      cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY ${here} NORMALIZE)
      list(APPEND named ${s})
    endif()
  endforeach()
  set_property(TARGET ${name} PROPERTY TOVRA_NAMED_HEADERS "${named}")
  set_property(DIRECTORY APPEND PROPERTY TOVRA_LIBRARIES ${name})
  # The view is filled once the whole folder is known, so the order of the libraries in it
  # does not matter.
  cmake_language(EVAL CODE
    "cmake_language(DEFER CALL _tovra_library_view [[${name}]] [[${view}]] [[${folder}]])")
endfunction()

# The view of a library's headers: symbolic links below a folder of that library alone, made
# afresh at every configure so that a removed header leaves it too. The glob is checked again at
# build time, so a new header joins without a manual reconfigure.
function(_tovra_library_view name view folder)
  file(GLOB headers CONFIGURE_DEPENDS LIST_DIRECTORIES false
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.hpp)
  get_property(libraries DIRECTORY PROPERTY TOVRA_LIBRARIES)
  get_property(mine TARGET ${name} PROPERTY TOVRA_NAMED_HEADERS)
  list(LENGTH libraries count)
  if(count GREATER 1 AND mine)
    set(headers ${mine})
  else()
    foreach(other ${libraries})
      get_property(theirs TARGET ${other} PROPERTY TOVRA_NAMED_HEADERS)
      if(NOT other STREQUAL name AND theirs)
        list(REMOVE_ITEM headers ${theirs})
      endif()
    endforeach()
  endif()
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view}/${folder})
  foreach(h ${headers})
    cmake_path(GET h FILENAME leaf)
    file(CREATE_LINK ${h} ${view}/${folder}/${leaf} SYMBOLIC)
  endforeach()
endfunction()

# tovra_test(NAME [GUI|CORE] SOURCES ... LIBS ... [LABELS ...] [ENV ...]
#            [FIXTURES_REQUIRED fixture] [RESOURCE_LOCK resource])
# A GoogleTest executable; every test case becomes a CTest test, run in a process of its own.
# GUI gives it a main with a QApplication on the offscreen platform; CORE a QCoreApplication, for
# logic tests that run an event loop. FIXTURES_REQUIRED and
# RESOURCE_LOCK go on every case of the program: a fixture that a setup test prepares once
# for the run, a resource whose users CTest runs one at a time. One name each (a one-value
# keyword): the discovered tests' properties cannot carry a list.
function(tovra_test name)
  cmake_parse_arguments(A "GUI;CORE" "FIXTURES_REQUIRED;RESOURCE_LOCK" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  if(A_GUI)
    list(APPEND A_SOURCES ${PROJECT_SOURCE_DIR}/tests/common/qt_test_main.cpp)
    list(APPEND A_LIBS Qt6::Widgets)
  elseif(A_CORE)
    list(APPEND A_SOURCES ${PROJECT_SOURCE_DIR}/tests/common/core_test_main.cpp)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock)
  # A test program brings its own main when one of its files is named for it; the folder a
  # checkout lies in may hold the word too.
  set(own_main FALSE)
  foreach(s ${A_SOURCES})
    get_filename_component(file ${s} NAME)
    if(file MATCHES "main")
      set(own_main TRUE)
    endif()
  endforeach()
  if(NOT own_main)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  # The environment comes through env(1) as the tests' launcher, so that discovery sees it too.
  # No test reaches the desktop's session bus: a bill window would publish its link item
  # there; the bus tests start a bus of their own and name it.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "/usr/bin/env;QT_QPA_PLATFORM=offscreen;DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/tovra-tests-use-no-session-bus;TOVRA_SOURCE_DIR=${PROJECT_SOURCE_DIR};TOVRA_BINARY_DIR=${PROJECT_BINARY_DIR};${A_ENV}")
  set(props "")
  if(A_LABELS)
    list(APPEND props LABELS "${A_LABELS}")
  endif()
  foreach(p FIXTURES_REQUIRED RESOURCE_LOCK)
    if(A_${p})
      list(APPEND props ${p} "${A_${p}}")
    endif()
  endforeach()
  if(props)
    list(PREPEND props PROPERTIES)
  endif()
  # Listed when built: CMake 3.25's PRE_TEST mode can leave a self-including file behind
  # after a reconfigure, which breaks ctest.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${props})
endfunction()

# tovra_bench(NAME SOURCES ... LIBS ...): a bench_<topic> program run by scripts/bench; it knows
# the source folder as TOVRA_SOURCE_DIR (bench::sourceDir()).
function(tovra_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TOVRA_BENCH)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/bench)
  # Built in: a bench finds the schema and the seed scripts from whatever folder it runs in.
  target_compile_definitions(${name} PRIVATE TOVRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()

include(GoogleTest)
