# The Windows build: diary.exe and the Windows test program (run under Wine).
enable_language(RC)
add_compile_definitions(NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
set(CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS} -static -static-libgcc -static-libstdc++")

set(WIN_LIBS comctl32 comdlg32 version advapi32 gdi32 user32 kernel32)

# The Win32 framework and the program's windows, shared by diary.exe and the tests.
add_library(diary_win STATIC
    framework/Wnd.cpp
    framework/Dialog.cpp
    framework/WinApp.cpp
    framework/PaintDC.cpp
    framework/MessageBox.cpp
    framework/FileDialog.cpp
    app/DiaryDlg.cpp
)
target_link_libraries(diary_win PUBLIC diary_core ${WIN_LIBS})

set(DIARY_RC ${CMAKE_SOURCE_DIR}/res/diary.rc)
set_source_files_properties(${DIARY_RC} PROPERTIES
    OBJECT_DEPENDS "${CMAKE_SOURCE_DIR}/res/diary.ico;${CMAKE_SOURCE_DIR}/res/splash.bmp;${CMAKE_SOURCE_DIR}/res/resource.h")

add_executable(diary WIN32 framework/AppMain.cpp framework/SeamsOs.cpp app/DiaryApp.cpp ${DIARY_RC})
target_link_libraries(diary PRIVATE diary_win)

# The Windows tests: the real windows in process, with the seams answered by the tests.
add_executable(win_tests
    app/DiaryApp.cpp
    tests/win/WinTestMain.cpp
    tests/win/FakeSeams.cpp
    tests/win/WinTestUtil.cpp
    tests/win/MainWindowTest.cpp
    ${DIARY_RC}
)
target_link_libraries(win_tests PRIVATE diary_win gtest)
gtest_discover_tests(win_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 120)

# The same end-to-end check a user makes: the real program starts and closes.
add_test(NAME diary_exe_starts_and_closes
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/e2e-start-close.sh $<TARGET_FILE:diary>)
set_tests_properties(diary_exe_starts_and_closes PROPERTIES TIMEOUT 180)
