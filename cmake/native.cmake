# The native build: the portable core's unit tests, the benchmark and the fuzzer.
option(DIARY_SANITIZE "Build the native tests with AddressSanitizer and UBSan" ON)
if(DIARY_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

add_executable(native_tests
    tests/native/EntryListTest.cpp
)
target_link_libraries(native_tests PRIVATE diary_core gtest_main)
gtest_discover_tests(native_tests DISCOVERY_MODE PRE_TEST)
