# Helpers shared by every folder's CMakeLists.txt.

find_package(PkgConfig REQUIRED)

# pavek_library(NAME SOURCES ... [LIBS ...]): one static library per source folder,
# included by the path from the project root ("LibTavirno/TextHelpers.h").
function(pavek_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# pavek_test(NAME SOURCES ... [LIBS ...] [ENV ...]): one GoogleTest binary; each case is its own CTest test,
# labelled with the binary's name (the thread checker's preset picks its binaries by label).
function(pavek_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_MODE PRE_TEST
    # Listing the cases of a sanitized binary can take far beyond the default 5 s on a loaded machine.
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "PAVEK_SOURCE_DIR=${PROJECT_SOURCE_DIR};${ARG_ENV}" LABELS ${name})
endfunction()

# pavek_bench(NAME SOURCES ... [LIBS ...]): a benchmark binary run by tools/bench.
function(pavek_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${ARG_LIBS})
  target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()

# pavek_glob_sources(VAR ROOMS): every .cpp of the folder and of the named subfolders.
function(pavek_glob_sources var)
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(room IN LISTS ARGN)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${room}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  set(${var} ${sources} PARENT_SCOPE)
endfunction()

# pavek_glob_library(NAME [ROOMS ...] [LIBS ...]): a library of every .cpp in the folder and its
# rooms, for folders that several developers add files to. Dependencies that are not targets (yet)
# are skipped.
function(pavek_glob_library name)
  cmake_parse_arguments(ARG "" "" "ROOMS;LIBS" ${ARGN})
  pavek_glob_sources(sources ${ARG_ROOMS})
  if(NOT sources)
    return()
  endif()
  pavek_library(${name} SOURCES ${sources})
  foreach(dep IN LISTS ARG_LIBS)
    if(TARGET ${dep} OR dep MATCHES "::")
      target_link_libraries(${name} PUBLIC ${dep})
    endif()
  endforeach()
endfunction()

# pavek_glob_test(NAME [ROOMS ...] [LIBS ...] [ENV ...]): one test binary of every .cpp in the
# folder and its rooms.
function(pavek_glob_test name)
  cmake_parse_arguments(ARG "" "" "ROOMS;LIBS;ENV" ${ARGN})
  pavek_glob_sources(sources ${ARG_ROOMS})
  if(NOT sources)
    return()
  endif()
  set(libs)
  foreach(dep IN LISTS ARG_LIBS)
    if(TARGET ${dep} OR dep MATCHES "::")
      list(APPEND libs ${dep})
    endif()
  endforeach()
  pavek_test(${name} SOURCES ${sources} LIBS ${libs} ENV ${ARG_ENV})
endfunction()
