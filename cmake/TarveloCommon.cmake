# One place for the settings every target shares.

# Sanitizers apply to every target of the tree, so that no library runs
# uninstrumented inside an instrumented program. The libFuzzer build is always
# a sanitizer build, and adds coverage instrumentation on top (clang only).
option(TARVELO_SANITIZE "Build every target with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(TARVELO_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TARVELO_BUILD_FUZZ needs clang (libFuzzer): use the fuzz preset")
  endif()
  set(TARVELO_SANITIZE ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(TARVELO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC's bounds warning misfires on Qt's inlined unaligned reads once the
    # sanitizers instrument them; the plain build keeps the warning.
    add_compile_options(-Wno-array-bounds)
  endif()
endif()

add_library(tarvelo_common INTERFACE)
target_compile_features(tarvelo_common INTERFACE cxx_std_20)
target_compile_options(tarvelo_common INTERFACE -Wall -Wextra -Wno-unused-parameter)
target_compile_definitions(tarvelo_common INTERFACE QT_NO_KEYWORDS)
target_include_directories(tarvelo_common INTERFACE ${CMAKE_SOURCE_DIR})

# tarvelo_add_library(name [GLOB patterns...] [EXCLUDE files...] SOURCES ... LIBS ...)
# A static library of every .cpp/.h in the calling folder (not below it), or
# of the files the GLOB patterns match, less the EXCLUDE files, plus the
# listed extra sources.
function(tarvelo_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;GLOB;EXCLUDE" ${ARGN})
  set(globs ${ARG_GLOB})
  if(NOT globs)
    set(globs *.cpp *.h)
  endif()
  set(found)
  foreach(g ${globs})
    file(GLOB part CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${g})
    list(APPEND found ${part})
  endforeach()
  foreach(f ${ARG_EXCLUDE})
    list(REMOVE_ITEM found ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  add_library(${name} STATIC ${found} ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC tarvelo_common ${ARG_LIBS})
endfunction()

# tarvelo_add_test(name SOURCES ... LIBS ... [GUI])
function(tarvelo_add_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(tst_${name} ${ARG_SOURCES})
  target_link_libraries(tst_${name} PRIVATE tarvelo_common Qt6::Test ${ARG_LIBS})
  target_include_directories(tst_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/common)
  add_test(NAME ${name} COMMAND tst_${name})
  # One time limit for a test: Qt Test's own watchdog would otherwise stop a
  # long test function (an allocation sweep under the sanitizers on a busy
  # machine) at 5 minutes, well before CTest's limit.
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARVELO_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output;QTEST_FUNCTION_TIMEOUT=600000"
    TIMEOUT 600)
endfunction()

# tarvelo_add_fuzz_test(name [LIBS ...])
# The ctest suite tst_<name>fuzz.cpp of the calling folder, named <name>fuzz:
# runs the entry of fuzz/<name>/ (its *FuzzEntry.cpp) on seeded inputs and on
# every file kept in fuzz/<name>/corpus/ (FUZZ_CORPUS), in every build.
function(tarvelo_add_fuzz_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  set(dir ${CMAKE_SOURCE_DIR}/fuzz/${name})
  file(GLOB entry CONFIGURE_DEPENDS ${dir}/*FuzzEntry.cpp)
  tarvelo_add_test(${name}fuzz SOURCES tst_${name}fuzz.cpp ${entry} LIBS ${ARG_LIBS})
  target_include_directories(tst_${name}fuzz PRIVATE ${dir})
  target_compile_definitions(tst_${name}fuzz PRIVATE FUZZ_CORPUS="${dir}/corpus")
endfunction()

# Adds every direct subfolder of the calling folder that has a CMakeLists.txt.
function(tarvelo_add_child_directories)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
