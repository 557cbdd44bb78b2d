# cmake -DSOURCE_DIR= -DSTAGING_DIR= -DPROJECT_FILE= -DOUTPUT= -DCHMCMD= -DICONV= -P CompileHelp.cmake
# Stages the sources in code page 1252 and compiles the project with chmcmd.
file(REMOVE_RECURSE ${STAGING_DIR})
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
foreach(rel ${sources})
  get_filename_component(dir ${STAGING_DIR}/${rel} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  if(rel MATCHES "\\.(htm|html|hhc|hhk|hhp|css)$")
    execute_process(COMMAND ${ICONV} -f UTF-8 -t CP1252 ${SOURCE_DIR}/${rel}
                    OUTPUT_FILE ${STAGING_DIR}/${rel} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${rel}: not convertible to code page 1252")
    endif()
  else()
    file(COPY ${SOURCE_DIR}/${rel} DESTINATION ${dir})
  endif()
endforeach()

get_filename_component(name ${PROJECT_FILE} NAME_WE)
execute_process(COMMAND ${CHMCMD} --no-html-scan ${PROJECT_FILE}
                WORKING_DIRECTORY ${STAGING_DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT rc EQUAL 0 OR NOT EXISTS ${STAGING_DIR}/${name}.chm OR log MATCHES "Error")
  message(FATAL_ERROR "chmcmd failed on ${PROJECT_FILE}:\n${log}")
endif()
get_filename_component(outdir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${outdir})
file(COPY_FILE ${STAGING_DIR}/${name}.chm ${OUTPUT})
