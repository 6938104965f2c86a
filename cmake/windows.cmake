# The Windows build: diary.exe and the Windows test program (run under Wine).
enable_language(RC)
add_compile_definitions(NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
# Message maps keep handlers of several signatures in one member-pointer
# type and cast each back to its own type before the call.
add_compile_options(-Wno-cast-function-type)
set(CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS} -static -static-libgcc -static-libstdc++")

# Each test under Wine holds one Wine session (a prefix with its registry and
# temporary folder, and a display) for itself: one slot of the resource
# "wine", whose slots scripts/test.sh lists in build/wine-sessions.json for
# ctest, which reads the file wherever it stands when the tests run. Without
# that file ctest hands out no slots, and every test takes the build's own
# session: run them one at a time then.
set(WINE_SESSION RESOURCE_GROUPS wine:1)
set(WINE_SESSIONS_FILE "${CMAKE_BINARY_DIR}/../wine-sessions.json" CACHE FILEPATH
    "The Wine sessions' slots, as scripts/test.sh writes them")
file(WRITE ${CMAKE_BINARY_DIR}/wine-sessions.cmake
    "if(EXISTS \"${WINE_SESSIONS_FILE}\")\n"
    "  set(CTEST_RESOURCE_SPEC_FILE \"${WINE_SESSIONS_FILE}\")\n"
    "endif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/wine-sessions.cmake)

# The static libsodium that scripts/sodium-win.sh cross-compiles once into
# the build folder; linked whole into every program, which stays one file.
set(SODIUM_ROOT "" CACHE PATH "The cross-built libsodium's prefix (scripts/sodium-win.sh)")
find_library(SODIUM_LIBRARY NAMES libsodium.a PATHS ${SODIUM_ROOT}/lib
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT SODIUM_LIBRARY OR NOT EXISTS ${SODIUM_ROOT}/include/sodium.h)
    message(FATAL_ERROR "No static libsodium in SODIUM_ROOT='${SODIUM_ROOT}': run scripts/sodium-win.sh "
        "and pass -DSODIUM_ROOT=<its prefix>, as build_windows in scripts/common.sh does")
endif()
add_library(sodium STATIC IMPORTED)
set_target_properties(sodium PROPERTIES
    IMPORTED_LOCATION ${SODIUM_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${SODIUM_ROOT}/include
    # Its headers otherwise declare the functions as imported from a DLL.
    INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC
    # The random source: RtlGenRandom.
    INTERFACE_LINK_LIBRARIES advapi32)

# zlib, minizip and libyaml, which scripts/import-libs-win.sh cross-compiles
# once from Debian's sources into the build folder, for the import.
set(IMPORT_LIBS_ROOT "" CACHE PATH "The cross-built import libraries' prefix (scripts/import-libs-win.sh)")
foreach(lib z minizip yaml)
    find_library(IMPORT_LIB_${lib} NAMES lib${lib}.a PATHS ${IMPORT_LIBS_ROOT}/lib
        NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    if(NOT IMPORT_LIB_${lib})
        message(FATAL_ERROR "No static lib${lib} in IMPORT_LIBS_ROOT='${IMPORT_LIBS_ROOT}': run "
            "scripts/import-libs-win.sh and pass -DIMPORT_LIBS_ROOT=<its prefix>, as build_windows "
            "in scripts/common.sh does")
    endif()
    add_library(${lib} STATIC IMPORTED)
    set_target_properties(${lib} PROPERTIES IMPORTED_LOCATION ${IMPORT_LIB_${lib}}
        INTERFACE_INCLUDE_DIRECTORIES ${IMPORT_LIBS_ROOT}/include)
endforeach()
set_target_properties(minizip PROPERTIES INTERFACE_LINK_LIBRARIES z)
# Its header otherwise declares the functions as imported from a DLL.
set_target_properties(yaml PROPERTIES INTERFACE_COMPILE_DEFINITIONS YAML_DECLARE_STATIC)

# Hunspell, which scripts/hunspell-win.sh cross-compiles once from Debian's
# source into the build folder, for the spelling where Windows has no engine.
set(HUNSPELL_ROOT "" CACHE PATH "The cross-built Hunspell's prefix (scripts/hunspell-win.sh)")
find_library(HUNSPELL_LIBRARY NAMES libhunspell.a PATHS ${HUNSPELL_ROOT}/lib
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT HUNSPELL_LIBRARY OR NOT EXISTS ${HUNSPELL_ROOT}/include/hunspell/hunspell.hxx)
    message(FATAL_ERROR "No static Hunspell in HUNSPELL_ROOT='${HUNSPELL_ROOT}': run "
        "scripts/hunspell-win.sh and pass -DHUNSPELL_ROOT=<its prefix>, as build_windows in "
        "scripts/common.sh does")
endif()
add_library(hunspell STATIC IMPORTED)
set_target_properties(hunspell PROPERTIES IMPORTED_LOCATION ${HUNSPELL_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${HUNSPELL_ROOT}/include
    # Its headers otherwise declare the classes as imported from a DLL.
    INTERFACE_COMPILE_DEFINITIONS HUNSPELL_STATIC)

# The en_US dictionary from Debian's hunspell-en-us, in the "dictionaries"
# folder beside diary.exe (and the tests), where a user may drop more.
set(HUNSPELL_DICTIONARY_DIR /usr/share/hunspell CACHE PATH "Where the en_US.aff and en_US.dic to ship are")
if(NOT EXISTS ${HUNSPELL_DICTIONARY_DIR}/en_US.aff OR NOT EXISTS ${HUNSPELL_DICTIONARY_DIR}/en_US.dic)
    message(FATAL_ERROR "${HUNSPELL_DICTIONARY_DIR} holds no en_US.aff and en_US.dic: install hunspell-en-us")
endif()
set(DICTIONARIES_DIR ${CMAKE_BINARY_DIR}/dictionaries)
add_custom_command(OUTPUT ${DICTIONARIES_DIR}/en_US.aff ${DICTIONARIES_DIR}/en_US.dic
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DICTIONARIES_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${HUNSPELL_DICTIONARY_DIR}/en_US.aff ${HUNSPELL_DICTIONARY_DIR}/en_US.dic
            ${DICTIONARIES_DIR}/
    DEPENDS ${HUNSPELL_DICTIONARY_DIR}/en_US.aff ${HUNSPELL_DICTIONARY_DIR}/en_US.dic)
add_custom_target(dictionaries ALL DEPENDS ${DICTIONARIES_DIR}/en_US.aff ${DICTIONARIES_DIR}/en_US.dic)

# The IANA zone names mapped to Windows' zones: CLDR's public table (Debian's
# unicode-cldr-core) and the tz database's links between old and new names
# (tzdata), made into two C++ tables at configure time.
set(WINDOWS_ZONES_XML /usr/share/unicode/cldr/common/supplemental/windowsZones.xml)
set(TZDATA_ZI /usr/share/zoneinfo/tzdata.zi)
if(NOT EXISTS ${WINDOWS_ZONES_XML} OR NOT EXISTS ${TZDATA_ZI})
    message(FATAL_ERROR "${WINDOWS_ZONES_XML} or ${TZDATA_ZI} is missing: install unicode-cldr-core and tzdata")
endif()
file(STRINGS ${WINDOWS_ZONES_XML} zone_lines REGEX "<mapZone ")
set(zone_table "")
foreach(line IN LISTS zone_lines)
    string(REGEX MATCH "other=\"([^\"]+)\"" _ "${line}")
    set(windows_name "${CMAKE_MATCH_1}")
    string(REGEX MATCH "type=\"([^\"]+)\"" _ "${line}")
    string(REPLACE " " ";" iana_names "${CMAKE_MATCH_1}")
    foreach(name IN LISTS iana_names)
        string(APPEND zone_table "    {\"${name}\", \"${windows_name}\"},\n")
    endforeach()
endforeach()
file(STRINGS ${TZDATA_ZI} link_lines REGEX "^L ")
set(link_table "")
foreach(line IN LISTS link_lines)
    string(REPLACE " " ";" parts "${line}")
    list(GET parts 1 target)
    list(GET parts 2 link)
    string(APPEND link_table "    {\"${target}\", \"${link}\"},\n")
endforeach()
set(ZONE_TABLES_DIR ${CMAKE_BINARY_DIR}/zone-tables)
file(CONFIGURE OUTPUT ${ZONE_TABLES_DIR}/WindowsZoneTable.inc CONTENT "${zone_table}")
file(CONFIGURE OUTPUT ${ZONE_TABLES_DIR}/ZoneLinkTable.inc CONTENT "${link_table}")

set(WIN_LIBS comctl32 uxtheme comdlg32 version shell32 ole32 oleaut32 uuid oleacc wtsapi32 advapi32 gdi32 user32 kernel32)

# The Win32 framework and the program's windows, shared by diary.exe and the tests.
add_library(diary_win STATIC
    framework/Wnd.cpp
    framework/Dialog.cpp
    framework/WinApp.cpp
    framework/PaintDC.cpp
    framework/ScaledBitmap.cpp
    framework/MessageBox.cpp
    framework/FileDialog.cpp
    platform/WideText.cpp
    framework/EditLimit.cpp
    framework/NoCopyEdit.cpp
    platform/SystemCodePage.cpp
    platform/SystemCaseFold.cpp
    platform/FileIo.cpp
    platform/LeftoverFiles.cpp
    framework/SecretText.cpp
    files/RecoveryFiles.cpp
    files/EarlierFiles.cpp
    files/ConflictCopyFiles.cpp
    platform/ExecutableVersion.cpp
    framework/AccessibleName.cpp
    platform/Accessibility.cpp
    framework/ToolTips.cpp
    framework/DpiLayout.cpp
    framework/SessionNotice.cpp
    framework/InputWatch.cpp
    framework/HiddenWindows.cpp
    framework/Theme.cpp
    framework/DarkControls.cpp
    platform/FileSystem.cpp
    files/DiaryVersions.cpp
    app/DiaryDlg.cpp
    app/DiaryDlgEntry.cpp
    app/DiaryDlgFile.cpp
    app/DiaryDlgMerge.cpp
    app/DiaryDlgConflicts.cpp
    app/DiaryDlgCleanUp.cpp
    app/DiaryDlgAlarm.cpp
    app/DiaryDlgSettings.cpp
    app/DiaryDlgFind.cpp
    app/DiaryDlgExport.cpp
    app/DiaryDlgImport.cpp
    platform/WindowsTimeZones.cpp
    app/DiaryDlgRecovery.cpp
    app/DiaryDlgKeyboard.cpp
    app/DiaryDlgVersions.cpp
    app/DiaryDlgRecoveryCopyKey.cpp
    app/DiaryDlgPlainCopies.cpp
    app/DiaryDlgEarlierKeys.cpp
    app/DiaryDlgLock.cpp
    app/DiaryDlgPassword.cpp
    app/DiaryDlgReading.cpp
    app/DiaryDlgTheme.cpp
    app/DiaryDlgSpelling.cpp
    platform/WindowsSpellEngine.cpp
    platform/SpellEngines.cpp
    dialogs/AlarmDlg.cpp
    dialogs/TodoDlg.cpp
    dialogs/SettingsDlg.cpp
    dialogs/SplashDlg.cpp
    dialogs/AboutDlg.cpp
    dialogs/FindDlg.cpp
    dialogs/PasswordDlg.cpp
    dialogs/OpenDiaryDlg.cpp
    dialogs/RecoveryKeyDlg.cpp
    dialogs/ShowRecoveryKeyDlg.cpp
    dialogs/VersionsDlg.cpp
    dialogs/StatisticsDlg.cpp
    dialogs/SpellLanguageDlg.cpp
)
target_link_libraries(diary_win PUBLIC diary_core diary_hunspell ${WIN_LIBS})
# The zone tables made above, for the import.
target_include_directories(diary_win PRIVATE ${ZONE_TABLES_DIR})

# The real registry behind the core's settings store. The core names it but
# cannot depend on Windows, so its object goes straight into every program
# that links the Windows library, ahead of the core on the link line.
add_library(diary_registry OBJECT settings/Win32Registry.cpp)
target_link_libraries(diary_registry PRIVATE diary_core)
target_sources(diary_win INTERFACE $<TARGET_OBJECTS:diary_registry>)

set(DIARY_RC ${CMAKE_SOURCE_DIR}/res/diary.rc)
set_source_files_properties(${DIARY_RC} PROPERTIES
    OBJECT_DEPENDS "${CMAKE_SOURCE_DIR}/res/diary.ico;${CMAKE_SOURCE_DIR}/res/diary.manifest;${CMAKE_SOURCE_DIR}/res/splash.bmp;${CMAKE_SOURCE_DIR}/res/resource.h")

add_executable(diary WIN32 framework/AppMain.cpp platform/SeamsOs.cpp app/DiaryApp.cpp ${DIARY_RC})
target_link_libraries(diary PRIVATE diary_win)
add_dependencies(diary dictionaries)

# The cost of a password, which scripts/bench.sh also runs under Wine.
add_executable(protected_bench EXCLUDE_FROM_ALL bench/ProtectedBench.cpp)
target_link_libraries(protected_bench PRIVATE diary_core)
# Imports and the refusal of hostile files, which scripts/bench.sh also runs under Wine.
add_executable(import_bench EXCLUDE_FROM_ALL bench/ImportBench.cpp)
target_link_libraries(import_bench PRIVATE diary_core z)

# What the spelling adds to a keystroke in the real window.
add_executable(spelling_window_bench EXCLUDE_FROM_ALL tests/win/SpellingWindowBench.cpp
    app/DiaryApp.cpp platform/SeamsOs.cpp ${DIARY_RC})
target_link_libraries(spelling_window_bench PRIVATE diary_win)
add_dependencies(spelling_window_bench dictionaries)
# The cost of keeping versions: hard links need the Windows calls.
add_executable(versions_bench EXCLUDE_FROM_ALL bench/VersionsBench.cpp platform/SeamsOs.cpp)
target_link_libraries(versions_bench PRIVATE diary_win)

if(NOT DIARY_TESTS)
    return()
endif()

# The Windows tests: the real windows in process, with the seams answered by the tests.
add_executable(win_tests
    app/DiaryApp.cpp
    tests/win/WinTestMain.cpp
    tests/win/FakeSeams.cpp
    tests/win/WinTestUtil.cpp
    tests/win/SettingsTestUtil.cpp
    tests/win/MainWindowTest.cpp
    tests/win/FileCommandsTest.cpp
    tests/win/AnyScriptNameTest.cpp
    tests/win/LeaveSafelyTest.cpp
    tests/win/MergeAtSaveTest.cpp
    tests/win/ExportCommandTest.cpp
    tests/win/ImportCommandTest.cpp
    tests/win/CleanUpTest.cpp
    tests/win/CrtTextModeTest.cpp
    tests/win/AlarmDlgTest.cpp
    tests/win/TodoDlgTest.cpp
    tests/win/SettingsStoreWinTest.cpp
    tests/win/SettingsDlgTest.cpp
    tests/win/SplashDlgTest.cpp
    tests/win/AboutDlgTest.cpp
    tests/win/FindTest.cpp
    tests/win/UnicodeTextTest.cpp
    tests/win/ProtectedFileTest.cpp
    tests/win/RecoveryTest.cpp
    tests/win/PasswordTest.cpp
    tests/win/RecoveryCopyKeyTest.cpp
    tests/win/RecoveryKeyTest.cpp
    tests/win/EarlierKeysTest.cpp
    tests/win/LockTest.cpp
    tests/win/KeysTest.cpp
    tests/win/WindowsConventionsTest.cpp
    tests/win/DpiDialogsTest.cpp
    tests/win/DialogAnswersTest.cpp
    tests/win/VersionsTest.cpp
    tests/win/ReadingBackTest.cpp
    tests/win/OwnerOnlyFilesTest.cpp
    tests/win/ThemeTest.cpp
    tests/win/SpellingTest.cpp
    ${DIARY_RC}
)
target_link_libraries(win_tests PRIVATE diary_win gtest shlwapi)
# The diary files earlier builds wrote, beside the tests that open them.
add_custom_command(TARGET win_tests POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different
        ${CMAKE_SOURCE_DIR}/tests/common/fixtures/version2.tmb $<TARGET_FILE_DIR:win_tests>)

# Executables beside win_tests.exe whose version records the About box's
# reader is tried on: diary.exe itself, and records that lack a part.
add_executable(version_none WIN32 tests/win/versions/Empty.cpp)
foreach(record no_translation other_table long_version)
    add_executable(version_${record} WIN32 tests/win/versions/Empty.cpp
        tests/win/versions/${record}.rc)
endforeach()
add_dependencies(win_tests diary tmb version_none version_no_translation version_other_table
    version_long_version)
gtest_discover_tests(win_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 120 ${WINE_SESSION})

# The real program driven from outside, as a user would: under Wine in Xvfb.
if(CMAKE_CROSSCOMPILING)
    # Beside diary.exe: sets and reads its windows' texts for the scripts.
    add_executable(window_text tests/e2e/WindowText.cpp)
    target_link_libraries(window_text PRIVATE shell32 user32)
    add_dependencies(win_tests window_text)
    foreach(script start-close type-save esc-cancel unicode any-script-name recovery
            recovery-typing)
        add_test(NAME diary_exe_${script}
            COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/${script}.sh $<TARGET_FILE:diary>)
        set_tests_properties(diary_exe_${script} PROPERTIES TIMEOUT 180 ${WINE_SESSION})
    endforeach()
endif()
