# Debian 12 packages, installed by scripts/install-deps.sh.
find_package(Threads REQUIRED)
find_package(Boost 1.81.0 EXACT REQUIRED CONFIG)
find_package(fmt REQUIRED CONFIG)
find_package(spdlog REQUIRED CONFIG)
find_package(GTest REQUIRED CONFIG)
find_package(benchmark REQUIRED CONFIG)
find_package(OpenSSL REQUIRED)
# Opus and Bullet ship pkg-config files only.
find_package(PkgConfig REQUIRED)
pkg_check_modules(OPUS REQUIRED IMPORTED_TARGET opus)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)

# spdlog over header-only fmt, its implementation compiled by us (shared/logging) rather than in
# every unit that logs: Debian's compiled libspdlog has lower-case level names baked in; compiled
# here, the names below take effect. A shared library, so that a process has one registry and one
# default logger whichever of its libraries logs.
add_library(quillmoor_logging SHARED ${PROJECT_SOURCE_DIR}/shared/logging/spdlog_library.cpp)
target_include_directories(quillmoor_logging SYSTEM PUBLIC
  $<TARGET_PROPERTY:spdlog::spdlog_header_only,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(quillmoor_logging PUBLIC
  SPDLOG_COMPILED_LIB SPDLOG_FMT_EXTERNAL
  [[SPDLOG_LEVEL_NAMES={"TRACE","DEBUG","INFO","WARNING","ERROR","CRITICAL","OFF"}]])
target_link_libraries(quillmoor_logging PUBLIC fmt::fmt-header-only Threads::Threads)
target_link_options(quillmoor_logging PRIVATE -Wl,--no-undefined)

# Boost.Asio and Beast over OpenSSL. GCC's ThreadSanitizer cannot instrument the memory fences
# of Asio's handler invocation and warns at each one; the mutexes and atomics that order Asio's
# threads are still seen.
add_library(quillmoor_networking INTERFACE)
target_link_libraries(quillmoor_networking INTERFACE
  Boost::headers OpenSSL::SSL OpenSSL::Crypto Threads::Threads)
if(QUILLMOOR_SANITIZE STREQUAL "thread" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(quillmoor_networking INTERFACE -Wno-tsan)
endif()
