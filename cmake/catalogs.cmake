# The printed messages in the user's language. Each po/LANGUAGE.po is compiled (its
# formats checked against the English ones) into LANGUAGE/LC_MESSAGES/kalimo.mo where
# the programs look: share/locale of the tree, or locale beside the Windows programs.
# The messages the code marks (tr, trLater) are gathered into po/kalimo.pot of the
# build, so a test can find a message that no catalog translates.
find_program(KALIMO_MSGFMT msgfmt REQUIRED)
find_program(KALIMO_XGETTEXT xgettext REQUIRED)
find_program(KALIMO_MSGCMP msgcmp REQUIRED)
if(WIN32)
  set(KALIMO_LOCALE_DIR ${CMAKE_BINARY_DIR}/bin/locale)
else()
  set(KALIMO_LOCALE_DIR ${CMAKE_BINARY_DIR}/share/locale)
endif()

file(GLOB KALIMO_PO_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/po/*.po)
set(KALIMO_CATALOGS)
foreach(po ${KALIMO_PO_FILES})
  get_filename_component(language ${po} NAME_WE)
  set(mo ${KALIMO_LOCALE_DIR}/${language}/LC_MESSAGES/kalimo.mo)
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KALIMO_LOCALE_DIR}/${language}/LC_MESSAGES
    COMMAND ${KALIMO_MSGFMT} --check -o ${mo} ${po}
    DEPENDS ${po}
    COMMENT "Compiling the ${language} messages"
    VERBATIM)
  list(APPEND KALIMO_CATALOGS ${mo})
endforeach()

file(GLOB_RECURSE KALIMO_MESSAGE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
set(KALIMO_MESSAGE_TEMPLATE ${CMAKE_BINARY_DIR}/po/kalimo.pot)
add_custom_command(OUTPUT ${KALIMO_MESSAGE_TEMPLATE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/po
  COMMAND ${KALIMO_XGETTEXT} --language=C++ --from-code=UTF-8 --keyword --keyword=tr --keyword=trLater
          --package-name=kalimo --omit-header --force-po --no-location -o ${KALIMO_MESSAGE_TEMPLATE} ${KALIMO_MESSAGE_SOURCES}
  DEPENDS ${KALIMO_MESSAGE_SOURCES}
  COMMENT "Gathering the messages to translate"
  VERBATIM)
add_custom_target(kalimo-catalogs ALL DEPENDS ${KALIMO_CATALOGS} ${KALIMO_MESSAGE_TEMPLATE})
