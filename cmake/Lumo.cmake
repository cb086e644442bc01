# Build conventions shared by every target of the product.

# Sources are UTF-8; narrow literals become GBK bytes (GB18030 encodes every GBK
# character with GBK's own bytes), as the programs keep all their text in GBK.
# Clang knows only UTF-8 as its execution charset; it builds the fuzz targets alone
# (scripts/fuzz), where the bytes of the literals do not matter.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-finput-charset=UTF-8 -fexec-charset=GB18030)
endif()
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# CI builds with warnings as errors, so that none comes back unseen; a false report
# of the compiler is silenced where it stands, with the reason.
if(LUMO_WERROR)
  add_compile_options(-Werror)
endif()

if(LUMO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()

# In the libFuzzer build every library carries the coverage instrumentation, so that
# the fuzzer sees the edges of the parsers it drives and not only of its harness;
# the harnesses themselves link with -fsanitize=fuzzer (tests/fuzz).
if(LUMO_LIBFUZZER)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "LUMO_LIBFUZZER needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Debug)
endif()

# lumo_library(NAME DIR [DEPS ...]): one library target per source folder; every
# .cpp of the folder belongs to it.
function(lumo_library name)
  cmake_parse_arguments(L "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_DEPS} PRIVATE ${L_PRIVATE_DEPS})
  # The sanitizer build compiles a folder's files eight to a unit (see
  # lumo_test_folder): a file's helpers at file scope need names of their own in
  # their folder. A file added to a folder can move the others to other units;
  # a clash it brings is mended by a name of its own, not by leaving the unit.
  # The Release build and the fuzz build compile each file alone, so a file
  # still includes all it uses.
  if(LUMO_UNITY_LIBS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()

# lumo_test_folder(NAME [SOURCES ...] DEPS ...): one GoogleTest executable for a
# tests/ folder, or for the SOURCES named of it where a folder's cases take too
# long for one ctest entry, registered with ctest and run in a fresh sandbox (its
# own HOME, registry store, runtime and temporary folders). A folder split so ends
# with lumo_test_folder_whole().
function(lumo_test_folder name)
  cmake_parse_arguments(T "" "" "DEPS;SOURCES" ${ARGN})
  if(T_SOURCES)
    list(TRANSFORM T_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE srcs)
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  set_property(DIRECTORY APPEND PROPERTY LUMO_TEST_SOURCES ${srcs})
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main Threads::Threads)
  # The test files are compiled eight to a unit: each of them parses the same
  # GoogleTest, Qt and platform headers, which is most of its compile time, and a
  # cold build of the suite takes a third less processor time so. The files of a
  # folder therefore share one scope: their helpers need names of their own, and a
  # file that names the system's sockets beside the platform's qualifies them (the
  # system's socket headers come first in every unit, before any file's using
  # directives).
  if(LUMO_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8
      UNITY_BUILD_CODE_BEFORE_INCLUDE "#include <arpa/inet.h>\n#include <netinet/in.h>\n#include <sys/socket.h>")
    # Classes of the test fixtures in a file's anonymous namespace, with TEST_F's
    # classes outside it: GCC reports these outside the main file of a unit only.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  # GCC 12 at -O2 reports overlaps and out-of-bounds copies inside its own string
  # and vector code where it inlines "x" + std::string or a vector insert (false
  # reports, gone in later releases); and the tests fill fixed-width record fields
  # with strncpy on purpose. The product's own code is built with every warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${name} PRIVATE -Wno-restrict -Wno-array-bounds -Wno-stringop-overread
                           -Wno-stringop-truncation)
  endif()
  target_compile_definitions(${name} PRIVATE
    LUMO_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    LUMO_REPO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    LUMO_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  add_test(NAME ${name}
           COMMAND ${PROJECT_SOURCE_DIR}/tests/sandbox/run-in-sandbox $<TARGET_FILE:${name}>)
  # A bound for a hung program, not a speed target: beside a full load of other
  # work the largest suites take ten minutes and more.
  # The suites take a minute or more where a journey takes seconds: before ctest
  # has timed a run (a new build folder), they start first.
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED sandbox TIMEOUT 1800 COST 100)
endfunction()

# lumo_test_folder_whole(): the check that ends a folder split into several test
# executables: every .cpp of the folder belongs to exactly one of them, so that a
# new file's cases cannot be left out of the suite (or run twice) unseen.
function(lumo_test_folder_whole)
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  get_property(listed DIRECTORY PROPERTY LUMO_TEST_SOURCES)
  foreach(src ${all})
    set(count 0)
    foreach(item ${listed})
      if(item STREQUAL src)
        math(EXPR count "${count} + 1")
      endif()
    endforeach()
    if(NOT count EQUAL 1)
      message(FATAL_ERROR "${src} is in ${count} test executables of its folder; name it in exactly one")
    endif()
  endforeach()
  foreach(item ${listed})
    if(NOT EXISTS ${item})
      message(FATAL_ERROR "${item} is named for a test executable but does not exist")
    endif()
  endforeach()
endfunction()
