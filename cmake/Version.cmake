# The project's version for every program's --version and the diagnostics log: a generated
# header, tovra_version.h (TOVRA_VERSION), reached by linking the target tovra_version.
configure_file(${CMAKE_CURRENT_LIST_DIR}/tovra_version.h.in ${PROJECT_BINARY_DIR}/generated/tovra_version.h @ONLY)
add_library(tovra_version INTERFACE)
target_include_directories(tovra_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
