# cmake -DINPUT=FILE -DOUTPUT=FILE.gz -P gzip.cmake: compresses as Debian packages want it,
# gzip -9n, with neither the file's name nor its time in the header.
execute_process(COMMAND gzip -9n -c ${INPUT} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "gzip -9n ${INPUT} failed: ${status}")
endif()
