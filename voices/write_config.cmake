# Writes KALIMO.INI from TEMPLATE into OUTPUT for the voice data in DATA (a host path).
# The programs read the file in code page 1252, so its directories are written in it
# by CORE_PATH (tools/core-path.cpp): an accented build or install folder then reads
# back as itself, not as the bytes of its UTF-8 name.
foreach(var IN ITEMS CORE_PATH DATA TEMPLATE OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "write_config.cmake needs ${var}")
  endif()
endforeach()
execute_process(COMMAND "${CORE_PATH}" "${DATA}" OUTPUT_VARIABLE KALIMO_INI_DATA RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR KALIMO_INI_DATA STREQUAL "")
  message(FATAL_ERROR "cannot write ${DATA} for KALIMO.INI (${CORE_PATH}: ${result})")
endif()
set(KALIMO_INI_LETTERS "${KALIMO_INI_DATA}/letras/")
set(KALIMO_INI_DIPHONES "${KALIMO_INI_DATA}/difones/")
# The synthesizer reads its directories as at most 79 characters.
foreach(dir IN ITEMS "${KALIMO_INI_LETTERS}" "${KALIMO_INI_DIPHONES}")
  string(LENGTH "${dir}" length)
  if(length GREATER 79)
    message(WARNING "${dir} is longer than the 79 characters the synthesizer reads of a directory; "
                    "choose a shorter build directory or installation prefix")
  endif()
endforeach()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
