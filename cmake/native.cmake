# The native build: the portable core's unit tests, the benchmark and the fuzzer.
# Debian's libsodium-dev.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
add_library(sodium ALIAS PkgConfig::SODIUM)
# The import's readers: Debian's libminizip-dev and libyaml-dev.
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
add_library(minizip ALIAS PkgConfig::MINIZIP)
pkg_check_modules(YAML REQUIRED IMPORTED_TARGET yaml-0.1)
add_library(yaml ALIAS PkgConfig::YAML)
# The spelling engine: Debian's libhunspell-dev, and its en_US dictionary
# (hunspell-en-us) for the tests and the benchmark.
pkg_check_modules(HUNSPELL REQUIRED IMPORTED_TARGET hunspell)
add_library(hunspell ALIAS PkgConfig::HUNSPELL)
set(HUNSPELL_DICTIONARY_DIR /usr/share/hunspell CACHE PATH "Where the en_US.aff and en_US.dic to test with are")

option(DIARY_SANITIZE "Build the native tests with AddressSanitizer and UBSan" ON)
option(DIARY_FUZZ "Build the libFuzzer targets of the diary readers (clang only)" OFF)
if(DIARY_SANITIZE)
    # Any finding fails the run, instead of a line in the log.
    set(DIARY_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    add_compile_options(${DIARY_SANITIZE_FLAGS})
    add_link_options(-fsanitize=address,undefined)
    # The core is defined before this file; directory options reach only later targets.
    target_compile_options(diary_core PRIVATE ${DIARY_SANITIZE_FLAGS})
endif()

add_executable(native_tests
    tests/native/EntryListTest.cpp
    tests/native/CleanUpTest.cpp
    tests/native/DiaryFileTest.cpp
    tests/native/UnicodeTextTest.cpp
    tests/native/AlarmRecordTest.cpp
    tests/native/AlarmClockTest.cpp
    tests/native/SettingsStoreTest.cpp
    tests/native/LockMinutesTest.cpp
    tests/native/PaletteTest.cpp
    tests/native/DiarySearchTest.cpp
    tests/native/DayStateTest.cpp
    tests/native/EntryNeighboursTest.cpp
    tests/native/DatesTest.cpp
    tests/native/PathPartsTest.cpp
    tests/native/FakeRegistry.cpp
    tests/native/ExportTest.cpp
    tests/native/ImportTest.cpp
    tests/native/DiaryCheckTest.cpp
    tests/native/RecoveryCopyTest.cpp
    tests/native/RecoveryScheduleTest.cpp
    tests/native/ProtectedFileTest.cpp tests/native/ProtectedKeySlotsTest.cpp
    tests/native/MergeTest.cpp
    tests/native/ConflictCopiesTest.cpp
    tests/native/VersionNamesTest.cpp
    tests/native/ImportTestUtil.cpp
    tests/native/ImportFormatsTest.cpp
    tests/native/ImportMergeTest.cpp
    tests/native/ImportIntoDiaryTest.cpp
    tests/native/ImportHostileTest.cpp
    tests/native/ReadingWordsTest.cpp
    tests/native/ReadingTagsTest.cpp
    tests/native/OnThisDayTest.cpp
    tests/native/DiaryStatisticsTest.cpp
    tests/native/SpellWordsTest.cpp
    tests/native/SpellCheckTest.cpp
)
# The import tests write ZIP archives with minizip and zlib.
target_link_libraries(native_tests PRIVATE diary_core diary_hunspell gtest_main z)
# Diary files as earlier builds wrote them and users' disks hold them, read
# where they are committed, and the dictionary the spelling is checked with.
target_compile_definitions(native_tests PRIVATE
    DIARY_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/common/fixtures"
    HUNSPELL_DICTIONARY_DIR="${HUNSPELL_DICTIONARY_DIR}")
gtest_discover_tests(native_tests DISCOVERY_MODE PRE_TEST)

# tmb's commands in process, where a test can put in the core's seams.
add_executable(tool_tests tests/cli/ToolProtectedTest.cpp tests/cli/ToolCopyTest.cpp
    cli/Console.cpp cli/ToolCommands.cpp cli/ToolFiles.cpp cli/LetterCase.cpp cli/Password.cpp
    cli/ToolProtected.cpp cli/ToolVersions.cpp cli/ToolTimeZones.cpp cli/ToolReading.cpp)
target_link_libraries(tool_tests PRIVATE diary_core gtest_main)
gtest_discover_tests(tool_tests DISCOVERY_MODE PRE_TEST)

if(DIARY_FUZZ)
    target_compile_options(diary_core PRIVATE -fsanitize=fuzzer-no-link)
    add_executable(read_diary_fuzzer EXCLUDE_FROM_ALL tests/fuzz/ReadDiaryFuzzer.cpp)
    target_compile_options(read_diary_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_options(read_diary_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_libraries(read_diary_fuzzer PRIVATE diary_core)
    add_executable(protected_reader_fuzzer EXCLUDE_FROM_ALL tests/fuzz/ProtectedReaderFuzzer.cpp)
    target_compile_options(protected_reader_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_options(protected_reader_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_libraries(protected_reader_fuzzer PRIVATE diary_core)
    # The import's readers, one target each.
    foreach(reader ImportJson RedNotebook DatedFile Zip)
        string(TOLOWER ${reader} name)
        add_executable(${name}_fuzzer EXCLUDE_FROM_ALL tests/fuzz/${reader}Fuzzer.cpp)
        target_compile_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
        target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
        target_link_libraries(${name}_fuzzer PRIVATE diary_core)
    endforeach()
endif()

find_package(benchmark QUIET)
if(benchmark_FOUND)
    add_executable(diary_bench EXCLUDE_FROM_ALL bench/DiaryFileBench.cpp)
    target_link_libraries(diary_bench PRIVATE diary_core benchmark::benchmark)
endif()

# Fresh processes that load and save the largest diary, against plain reads
# and writes, each measured for time and peak memory.
add_executable(process_bench EXCLUDE_FROM_ALL bench/ProcessBench.cpp)
target_link_libraries(process_bench PRIVATE diary_core)

# Export and import of the largest diary against plain writes and reads.
add_executable(export_bench EXCLUDE_FROM_ALL bench/ExportBench.cpp)
target_link_libraries(export_bench PRIVATE diary_core)

# The merge's base and a merge of the largest diary against a load.
add_executable(merge_bench EXCLUDE_FROM_ALL bench/MergeBench.cpp)
target_link_libraries(merge_bench PRIVATE diary_core)
# Statistics and On This Day of the largest diary against a load and a Find.
add_executable(reading_bench EXCLUDE_FROM_ALL bench/ReadingBench.cpp)
target_link_libraries(reading_bench PRIVATE diary_core)
# 10,000 entries imported from each format against a plain read of the files.
add_executable(import_bench EXCLUDE_FROM_ALL bench/ImportBench.cpp)
target_link_libraries(import_bench PRIVATE diary_core z)

# What a password costs: the key derivation, and protected against plain
# load and save of the largest diary, in memory and as fresh processes with
# their peak memory (also built for Windows, to run under Wine).
add_executable(protected_bench EXCLUDE_FROM_ALL bench/ProtectedBench.cpp)
target_link_libraries(protected_bench PRIVATE diary_core)

# The spelling of a full entry's visible text, warm and cold, and what a
# keystroke costs with it, with Debian's Hunspell and en_US.
add_executable(spelling_bench EXCLUDE_FROM_ALL bench/SpellingBench.cpp)
target_link_libraries(spelling_bench PRIVATE diary_hunspell)
target_compile_definitions(spelling_bench PRIVATE
    HUNSPELL_DICTIONARY_DIR="${HUNSPELL_DICTIONARY_DIR}")
