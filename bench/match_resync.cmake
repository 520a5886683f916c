# Over the tests' battle-screen fixture, with the build's stage maps, layouts and boss sheets,
# and the client stand-in recording what it would send.
find_package(GTest REQUIRED)
find_package(ZLIB REQUIRED)
target_link_libraries(${bench_name} PRIVATE fortara_game android_log ZLIB::ZLIB GTest::gtest GTest::gmock)
target_include_directories(${bench_name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
add_dependencies(${bench_name} fortara_resources fortara_sheets fortara_stage_maps)
target_compile_definitions(${bench_name} PRIVATE FORTARA_GENERATED_RESOURCES="${FORTARA_GENERATED_RESOURCES}/")
