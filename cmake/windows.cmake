# The Windows build (cross-built with cmake/mingw-w64-x86_64.cmake): the library with
# the Win32 backends in place of the POSIX ones, the programs, the test suite (run
# under an emulator when cross-built) and the zip layout in package/.
# Included by the top CMakeLists.txt with KALIMO_SOURCES already collected.

# What only a POSIX host has: the terminal, SDL2 and fontconfig, and the host files
# that have a Win32 counterpart in src/platform/win32.
list(FILTER KALIMO_SOURCES EXCLUDE REGEX "/platform/(terminal|sdl)/")
foreach(posix audio/sdl_device.cpp sdl_module.cpp folders.cpp desktop_posix.cpp directory_posix.cpp shell_execute.cpp library.cpp
              speech/desktop_voice.cpp speech/voice_object.cpp)
  list(REMOVE_ITEM KALIMO_SOURCES ${CMAKE_SOURCE_DIR}/src/platform/${posix})
endforeach()

add_library(kalimo STATIC ${KALIMO_SOURCES})
target_include_directories(kalimo PUBLIC ${CMAKE_SOURCE_DIR}/src)
# The in-process speech engine's interface (its library is loaded by name at run time,
# and speech falls back to the built-in voice where it is missing): only that folder of
# the build host's headers, never its system headers.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/engine-include)
file(CREATE_LINK /usr/include/espeak-ng ${CMAKE_BINARY_DIR}/engine-include/espeak-ng SYMBOLIC)
target_include_directories(kalimo PRIVATE ${CMAKE_BINARY_DIR}/engine-include)
# Wide-character calls everywhere; texts are converted from and to code page 1252
# explicitly, so the programs behave alike whatever the system's ANSI code page.
# _POSIX_THREAD_SAFE_FUNCTIONS gives localtime_r, as on POSIX.
target_compile_definitions(kalimo PUBLIC UNICODE _UNICODE NOMINMAX _WIN32_WINNT=0x0601 _POSIX_THREAD_SAFE_FUNCTIONS=200112L)
target_link_libraries(kalimo PUBLIC kalimo-formats Threads::Threads winmm gdi32 user32 shell32 ole32 oleaut32 uuid advapi32)

enable_language(RC)
function(kalimo_program target)
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,kalimo>")
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src/platform/win32/programs.rc)
endfunction()

add_executable(criaicone src/app/main.cpp)
kalimo_program(criaicone)
# Started from its shortcut it is a window of its own, with no console window beside
# it for the screen reader to announce; its standard streams still reach a caller
# that hands it some.
set_target_properties(criaicone PROPERTIES WIN32_EXECUTABLE TRUE)
file(GLOB KALIMO_CLI_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/cli/*.cpp)
add_executable(kalimo-cli ${KALIMO_CLI_SOURCES})
set_target_properties(kalimo-cli PROPERTIES OUTPUT_NAME kalimo)
kalimo_program(kalimo-cli)

# Our diphone synthesizer as mbrola.dll beside the programs, where the engine's
# LoadLibrary finds it first.
add_subdirectory(${CMAKE_SOURCE_DIR}/engines/mbrola ${CMAKE_BINARY_DIR}/engines/mbrola)
set_target_properties(mbrola PROPERTIES PREFIX "")
# Whole by itself, like the programs: no thread library of the compiler's beside it.
target_link_options(mbrola PRIVATE -static)

# --- The zip layout: the programs, KALIMO.INI beside them and the voice data ------
# The voice data is generated on the build host by the native build (the same bytes
# on every platform); KALIMO_HOST_DATA points at its share/kalimo.
set(KALIMO_HOST_DATA "${CMAKE_SOURCE_DIR}/build/share/kalimo" CACHE PATH
    "share/kalimo of the native build whose voice data the Windows package takes")
set(KALIMO_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
# The synthesizer reads its folders as they are written (no '@' there), and without
# them it takes the folders beside the programs: the zip leaves them out, so it speaks
# wherever it is unpacked. PGMKALIMO stays empty: '@' is then the start directory,
# which on Windows is the program's folder.
file(READ ${CMAKE_SOURCE_DIR}/voices/KALIMO.INI.in KALIMO_INI_TEXT)
string(REGEX REPLACE "\n;?DIRLETRAS=[^\n]*" "\n;DIRLETRAS=C:\\\\KALIMO\\\\LETRAS\\\\ (without it: letras beside the programs)"
       KALIMO_INI_TEXT "${KALIMO_INI_TEXT}")
string(REGEX REPLACE "\n;?DIRDIFONES=[^\n]*" "\n;DIRDIFONES=C:\\\\KALIMO\\\\DIFONES\\\\ (without it: difones beside the programs)"
       KALIMO_INI_TEXT "${KALIMO_INI_TEXT}")
string(REGEX REPLACE "^[^[]*\\[KALIMO\\]" "; Settings shared by every program of the talking console, beside the programs.
; A copy in the Windows directory is read first, key by key: a key the copy lacks is
; taken from here (a key with an empty value is not lacking). So a copy needs only
; the keys you change. A copy in %KALIMO_WINDIR% is read alone, instead of this one.

[KALIMO]" KALIMO_INI_TEXT "${KALIMO_INI_TEXT}")
string(REGEX REPLACE "; The kind of desktop shortcut criaicone writes[^;]*;[^;]*;[^\n]*\n"
       "; The kind of desktop shortcut criaicone writes: a shell link (NAME.lnk), or with\n; DESKTOP a freedesktop launcher (NAME.desktop).\n"
       KALIMO_INI_TEXT "${KALIMO_INI_TEXT}")
# The speed's own recordings and the engine's data folder lie beside the programs:
# '@' (the program directory) leads them, in the host's own spelling.
string(REGEX REPLACE "(\n;?LETRAS[1-5])=[^\n]*(letras[1-5])/?\n" "\\1=@\\\\\\2\\\\\n" KALIMO_INI_TEXT "${KALIMO_INI_TEXT}")
string(REGEX REPLACE "\n;DIR=[^\n]*tts/?\n" "\n;DIR=@\\\\tts\\\\\n" KALIMO_INI_TEXT "${KALIMO_INI_TEXT}")
# The speech servers as this host has them: the text from the section's name up to its
# first example key is this one.
string(FIND "${KALIMO_INI_TEXT}" "\n[SERVFALA]\n" KALIMO_INI_SERVERS)
string(SUBSTRING "${KALIMO_INI_TEXT}" ${KALIMO_INI_SERVERS} -1 KALIMO_INI_SERVERS_TEXT)
string(FIND "${KALIMO_INI_SERVERS_TEXT}" "\n;TIPOSAPI=" KALIMO_INI_SERVERS_END)
if(KALIMO_INI_SERVERS EQUAL -1 OR KALIMO_INI_SERVERS_END EQUAL -1)
  message(FATAL_ERROR "voices/KALIMO.INI.in: no [SERVFALA] section with a ;TIPOSAPI= example")
endif()
string(SUBSTRING "${KALIMO_INI_SERVERS_TEXT}" 0 ${KALIMO_INI_SERVERS_END} KALIMO_INI_SERVERS_TEXT)
string(REPLACE "${KALIMO_INI_SERVERS_TEXT}" "
[SERVFALA]
; The speech server used when SAPI=S.
;   TIPOSAPI=5   the system's voices (Control Panel, Speech), through their
;                automation interface.
;   TIPOSAPI=54  the voices of the 5.4 speech runtime, where it is installed.
;   TIPOSAPI=4   (or any other number) the older speech API: not available here,
;                so the recordings and the diphone synthesizer speak.
;   TIPOSAPI=3   the Portuguese TTS engine with our synthesizer (mbrola.dll) and
;                its voice br4 (the [QUIRATTS] section below).
; A server that cannot be opened leaves the recordings and the diphone synthesizer
; speaking.
; VOZ: the voice's number in the list `kalimo voices KIND` prints, 1 the first.
; For 5 and 54 a number outside the list takes voice 1 at speed 0.
; VELOCIDADE: for 5, 54 and 3 -10 (slowest) to 10 (fastest), 0 the voice's own.
; TOM: the pitch for 3, -11 (lowest) to 11 (twice as high), 0 the voice's own;
; 5 and 54 do not use it." KALIMO_INI_TEXT "${KALIMO_INI_TEXT}")
set(KALIMO_INI_DATA "")
set(KALIMO_INI_PROGRAM "")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/KALIMO.INI.windows CONTENT "${KALIMO_INI_TEXT}" @ONLY NEWLINE_STYLE CRLF)
# The engine's voice, registered in the package's own registry file: the folder it is
# unpacked to is not known here, so the entry starts with the program-directory marker.
file(WRITE ${CMAKE_BINARY_DIR}/mbrola.reg.windows
     "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\BR4]\r\n@=\"@\\\\tts\\\\br4\"\r\n")
add_custom_target(kalimo-package
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KALIMO_PACKAGE_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KALIMO_PACKAGE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:criaicone> $<TARGET_FILE:kalimo-cli> $<TARGET_FILE:mbrola> ${KALIMO_PACKAGE_DIR}/
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/KALIMO.INI.windows ${KALIMO_PACKAGE_DIR}/KALIMO.INI
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/mbrola.reg.windows ${KALIMO_PACKAGE_DIR}/mbrola.reg
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${KALIMO_HOST_DATA} ${KALIMO_PACKAGE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${KALIMO_LOCALE_DIR} ${KALIMO_PACKAGE_DIR}/locale
  COMMAND ${CMAKE_COMMAND} -E chdir ${KALIMO_PACKAGE_DIR}
          ${CMAKE_COMMAND} -E tar cf ${CMAKE_BINARY_DIR}/kalimo-windows.zip --format=zip .
  DEPENDS criaicone kalimo-cli mbrola kalimo-catalogs
  COMMENT "Packaging the Windows programs with the voice data of ${KALIMO_HOST_DATA}"
  VERBATIM)

# --- The test suite -------------------------------------------------------------
# GoogleTest built from its sources for this target. Tests of the POSIX-only
# backends and host files are left out; everything else runs in the headless world.
enable_testing()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(KALIMO_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build for Windows")
add_subdirectory(${KALIMO_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

file(GLOB_RECURSE KALIMO_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_test.cpp)
# criaicone_test finds the links on the XDG desktop; criaicone.exe is checked in its
# window under wine instead (tools/criaicone-wine.sh).
set(KALIMO_POSIX_ONLY_TESTS terminal_backend_test.cpp window_backend_test.cpp criaicone_test.cpp directory_test.cpp)
list(FILTER KALIMO_TEST_SOURCES EXCLUDE REGEX "_posix_test\\.cpp$")
# The speech servers' tests are left out: they speak through the POSIX stand-ins of the
# system's voices (the in-process engine, a private desktop speech service); here the
# voices are the system's own, whose dispatch calls have a test of their own
# (automation_win32_test.cpp), and tools/windows-check.sh checks that a server that does
# not open leaves the built-in voice speaking. So are the synthesizer library's, which
# read the native build's voice: tools/windows-check.sh speaks through mbrola.dll
# instead and compares the samples with the native build's.
list(FILTER KALIMO_TEST_SOURCES EXCLUDE REGEX "/tests/(servers|mbrola)/")
foreach(posix ${KALIMO_POSIX_ONLY_TESTS})
  list(FILTER KALIMO_TEST_SOURCES EXCLUDE REGEX "/${posix}$")
endforeach()
file(GLOB KALIMO_TEST_SUPPORT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp
     ${CMAKE_SOURCE_DIR}/tests/support_win32/*.cpp)
list(FILTER KALIMO_TEST_SUPPORT EXCLUDE REGEX "(_posix|/speech_service)\\.cpp$")
add_executable(kalimo_tests ${KALIMO_TEST_SOURCES} ${KALIMO_TEST_SUPPORT})
target_link_libraries(kalimo_tests PRIVATE gtest gtest_main)
kalimo_program(kalimo_tests)
target_include_directories(kalimo_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_options(kalimo_tests PRIVATE -include ${CMAKE_SOURCE_DIR}/tests/support_win32/posix_names.h)
target_compile_definitions(kalimo_tests PRIVATE _USE_MATH_DEFINES)
# Run under wine, the tests see the build host's files on drive Z:.
if(CMAKE_CROSSCOMPILING)
  set(KALIMO_HOST_ROOT "Z:")
endif()
target_compile_definitions(kalimo_tests PRIVATE
  KALIMO_BIN_DIR="${KALIMO_HOST_ROOT}${CMAKE_BINARY_DIR}/bin"
  KALIMO_SOURCE_DIR="${KALIMO_HOST_ROOT}${CMAKE_SOURCE_DIR}")
# The recordings' tests read the zip layout's KALIMO.INI and data.
add_dependencies(kalimo_tests criaicone kalimo-cli kalimo-package)
# Cases that check what only a POSIX host does, or that spell host paths with '/'
# and line ends as "\n" where Windows has '\' and "\r\n":
set(KALIMO_POSIX_ONLY_CASES
  # xdg-open, executable scripts and POSIX command forms of the shell request
  Links.WhatIsOpenedForEachWord Links.AnAddressWithoutABrowserGoesToTheDesktop Links.WhatTheHostRunsForARequest
  Links.AProgramGetsTheWordAsOneArgumentAndNoShellReadsIt LinksFromAField.AWordTypedInAFieldReachesTheProgramAsAFile
  # the XDG settings search and the POSIX root directory
  Config.AUserCopyLackingAKeyFallsBackToTheNextCopy StartDirectory.DropsOneTrailingSeparatorAndKeepsTheRootEmpty
  Folders.AccentedFoldersComeInTheCoreCodePage
  # SDL's disk driver
  WaveOut.APlayerFilePlaysEndToEndOnTheSdlDiskDriver
  # the native build's staged data of the Portuguese engine (the package carries it beside the programs)
  EngineData.ReadsPortugueseAsABrazilianWould EngineData.ExpandsWhatAReaderMeets EngineData.UsesOnlyThePhonemesOfTheVoice
  EngineData.GivesEachKindOfSentenceItsTune SentenceLines.AreTheWholeTextsWithTheVoicesData
  # the native build's programs, its staged settings and its voice data, which the Windows
  # build does not stage (the package carries them beside the programs)
  DiphoneUnits.* EngineCommands.ReadTheWordsTheSpellingDoesNotSettle EngineCommands.ReadTheFormsBuiltAroundNumbers
  EngineCommands.PrintTheRewrittenTextAndThePhonemeLines KalimoSpeak.WritesTheRecordingsInOrder
  SoundCommand.SoundsOnTheDeviceInRealTimeWithNeitherTerminalNorDisplay SoundCommand.NoSoundDeviceIsSaidOnceAndFails
  SoundCommand.SpeakWithoutVoiceDataSaysWhyAndFails KalimoCommand.PlayWritesWhatSoundedIntoAWavFile
  KalimoCommand.ConfigPrintsTheExpandedValueAndItsFile CriaiconeStartUp.AnEmptyUserSettingsFileStillSpeaksWithTheInstalledOne
  # expected paths written with '/' and output lines ending in "\n"
  Config.MarkersStandForTheProgramDirectory SpeechControl.SpeedFromTheCallOrTheSettings
  Chooser.TypedAnswersWithoutAList Chooser.AnotherFolderGivesAFullPath Chooser.ANameOutsideTheCodePageStillOpensItsFile
  # a leading ~ is the home folder only where a shell would make it so
  Chooser.TheHomeFolderIsListedByItsTilde
  KalimoNumbers.PrintsTheWords CriaiconeStartUp.SettingsOrVoiceDataItCannotStartWithAreHeardAndEndWithAnError
  WavPlayer.TheSoundLogHasALinePerSoundStarted)
list(JOIN KALIMO_POSIX_ONLY_CASES ":" KALIMO_POSIX_ONLY_FILTER)
gtest_discover_tests(kalimo_tests DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST TEST_FILTER "-${KALIMO_POSIX_ONLY_FILTER}"
                     PROPERTIES ENVIRONMENT "KALIMO_CONSOLE=headless;KALIMO_AUDIO=none;WINEDEBUG=-all" TIMEOUT 120)
