# Helpers shared by the folders' CMakeLists: tests, benchmarks and fuzz targets.

# Where the tests make their temporary folders (TMPDIR). The programs under test sync every file they
# write whole; on a disk shared with other work each sync waits its turn, and the suite would wait on the
# disk rather than on its own work. A memory file system with room to spare takes the syncs at once (the
# same calls are made and checked); where there is none, the system's temporary folder.
function(torvex_pick_test_tmpdir)
  set(chosen "")
  if(IS_DIRECTORY /dev/shm)
    execute_process(COMMAND df -Pk /dev/shm OUTPUT_VARIABLE df_out RESULT_VARIABLE df_status ERROR_QUIET)
    if(df_status EQUAL 0 AND df_out MATCHES "\n[^ ]+ +[0-9]+ +[0-9]+ +([0-9]+)")
      # At least 2 GiB free.
      if(CMAKE_MATCH_1 GREATER_EQUAL 2097152)
        set(chosen /dev/shm)
      endif()
    endif()
  endif()
  set(TORVEX_TEST_TMPDIR "${chosen}" CACHE PATH "TMPDIR of the tests (empty: the system's temporary folder)")
endfunction()
torvex_pick_test_tmpdir()

# torvex_add_gtest(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [SLOW])
# One GoogleTest executable, its cases discovered by CTest. Tests find the checkout and shared/ through
# the compile definitions TORVEX_SOURCE_DIR and TORVEX_SHARED_DIR. SLOW marks a program whose cases take
# seconds: CTest starts them first (a fresh build has no timing data of its own), so that a parallel run
# does not end waiting on one of them.
function(torvex_add_gtest name)
  cmake_parse_arguments(ARG "SLOW" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TORVEX_SOURCE_DIR="${TORVEX_SOURCE_DIR}" TORVEX_SHARED_DIR="${TORVEX_SHARED_DIR}")
  # Runs that record (torvex-cli run, stream, op, ...) go to a production database in the build tree, never
  # to the user's own under ~/.local/share.
  set(properties PROPERTIES ENVIRONMENT "XDG_DATA_HOME=${PROJECT_BINARY_DIR}/test-data")
  # A property of its own: gtest_discover_tests flattens a list value into the properties that follow it.
  if(TORVEX_TEST_TMPDIR)
    list(APPEND properties ENVIRONMENT_MODIFICATION "TMPDIR=set:${TORVEX_TEST_TMPDIR}")
  endif()
  if(ARG_SLOW)
    list(APPEND properties COST 1000)
  endif()
  # NO_PRETTY_VALUES: a parameter is named by its name generator, never by a dump of its bytes (which
  # differs from build to build and breaks ctest -R and --rerun-failed).
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       ${properties})
endfunction()

# torvex_add_bench(NAME SOURCES a.cpp LIBS lib1)
# One benchmark program; bench/run runs every program made this way. Each prints its summary line
# "bench NAME VALUE UNIT (target OP LIMIT)".
function(torvex_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE
    TORVEX_SOURCE_DIR="${TORVEX_SOURCE_DIR}" TORVEX_SHARED_DIR="${TORVEX_SHARED_DIR}")
  set_property(GLOBAL APPEND PROPERTY TORVEX_BENCHES ${name})
endfunction()

# torvex_add_fuzzer(NAME SOURCES a.cpp LIBS lib1)
function(torvex_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,${TORVEX_UB_CHECKS}
                                         -fno-sanitize-recover=${TORVEX_UB_CHECKS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,${TORVEX_UB_CHECKS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# A device list file (TORVEX.SDN) made beside a test program: the console commands look for it beside the
# running program.
function(torvex_device_list_beside target)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/TORVEX.SDN)
  add_custom_command(OUTPUT ${file} COMMAND sdn_encode ${file} DEPENDS sdn_encode)
  add_custom_target(${target}_sdn DEPENDS ${file})
  add_dependencies(${target} ${target}_sdn)
endfunction()

# Adds every listed subfolder of the current folder that has a CMakeLists.txt.
function(torvex_add_subdirs)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
