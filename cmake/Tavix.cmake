# Helpers shared by every folder's CMakeLists.txt.

# The project's own code builds with warnings as errors.
set(TAVIX_WARNINGS -Wall -Wextra -Werror -Wno-unused-parameter)
# In a unity build a class defined in a .cpp file is no longer in the compiler's main file, and GCC
# then warns about its members of types from the file's anonymous namespace, which is as safe there
# as it was alone.
if(TAVIX_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND TAVIX_WARNINGS -Wno-subobject-linkage)
endif()
# GCC 12 at -O3 reports overlapping copies inside std::string that cannot happen (-Wrestrict false
# positives in inlined library code); only that warning goes, only there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12 AND
   CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND TAVIX_WARNINGS $<$<CONFIG:Release>:-Wno-restrict>)
endif()

# tavix_library(NAME SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# One static library per source folder; includes are rooted at the repository top,
# so code writes #include "oskit/dispatch/RunLoop.h".
function(tavix_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_compile_options(${name} PRIVATE ${TAVIX_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# tavix_test(NAME SOURCES ... LIBS ... [LABEL label] [RUN_UNDER command ...] [COST seconds]
#            [SHARDS count])
# One GoogleTest program per test folder; each test case becomes a CTest test. RUN_UNDER wraps the
# program (listing and every test), e.g. in a virtual X server. COST: about how long its longer
# tests take; ctest starts the costliest first, so a long test does not start last and hold up the
# end of a parallel run (once a build folder has run its tests, ctest uses the times it measured).
# SHARDS: the program's cases run in that many CTest tests (NAME/shard-I), each a process that runs
# its share of the cases one after another, for programs whose cases share something costly to
# start (a browser); COST is then a shard's. Run one case with the program's --gtest_filter.
function(tavix_test name)
  cmake_parse_arguments(ARG "" "LABEL;COST;SHARDS" "SOURCES;LIBS;RUN_UNDER" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${TAVIX_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE TAVIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set(label ${ARG_LABEL})
  if(NOT label)
    set(label ${name})
  endif()
  # Discovery reads the wrapper when it is declared, so it is set first.
  if(ARG_RUN_UNDER)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${ARG_RUN_UNDER}")
  endif()
  set(cost 0)
  if(ARG_COST)
    set(cost ${ARG_COST})
  endif()
  if(ARG_SHARDS)
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${name}/shard-${shard} COMMAND ${ARG_RUN_UNDER} $<TARGET_FILE:${name}>
               WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      # A shard runs many cases, each bounded by its own time-outs: the suite's time-out for one
      # case would end it early on a slow machine.
      set_tests_properties(${name}/shard-${shard} PROPERTIES LABELS ${label} COST ${cost} TIMEOUT 1800
        ENVIRONMENT "GTEST_SHARD_INDEX=${shard};GTEST_TOTAL_SHARDS=${ARG_SHARDS}")
    endforeach()
    return()
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS ${label} COST ${cost}
    DISCOVERY_TIMEOUT 60)
endfunction()

# tavix_subdirs(dir ...): adds each listed folder that has a CMakeLists.txt.
function(tavix_subdirs)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# tavix_each_target(FUNCTION): calls FUNCTION(TARGET DIR) for every target of the project, DIR being
# the folder that declared it (source properties are per folder). Called after every folder is added.
function(tavix_each_target callback)
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      cmake_language(CALL ${callback} ${target} ${dir})
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
  endwhile()
endfunction()
