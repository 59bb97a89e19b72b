# Writes KALIMO.INI from TEMPLATE into OUTPUT for the voice data in DATA (a host path),
# which lies in share/kalimo beside the programs' bin/. The file names no absolute
# folder: the program directory is written relative to the programs (taken from their
# own folder when read) and every other folder as '@' and a path under it, so a copy
# of the whole installation, or one moved elsewhere, still finds its voice.
foreach(var IN ITEMS DATA TEMPLATE OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "write_config.cmake needs ${var}")
  endif()
endforeach()
get_filename_component(prefix "${DATA}/../.." ABSOLUTE)
file(RELATIVE_PATH KALIMO_INI_PROGRAM "${prefix}/bin" "${DATA}")
set(KALIMO_INI_DATA "@")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
