# One place for the settings every target shares.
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
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARVELO_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output"
    TIMEOUT 600)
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
