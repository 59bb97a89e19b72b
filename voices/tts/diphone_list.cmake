# Writes the diphone list of the Portuguese voice: every ordered pair of the names
# in PHONEMES (the first word of each line that is not a comment).
#   cmake -DPHONEMES=voices/tts/PHONEMES -DOUTPUT=portug.dfn -P diphone_list.cmake
file(STRINGS "${PHONEMES}" lines REGEX "^[a-z2@_]+[ \t]")
set(names "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([a-z2@_]+)[ \t]")
    list(APPEND names "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(LENGTH names count)
set(text "; portug.dfn - the diphones of the Portuguese voice, one pair a line.\n")
string(APPEND text "; Made from PHONEMES: all ${count} x ${count} pairs, until the voice lists its own.\n")
foreach(left IN LISTS names)
  foreach(right IN LISTS names)
    string(APPEND text "${left} ${right}\n")
  endforeach()
endforeach()
file(WRITE "${OUTPUT}" "${text}")
