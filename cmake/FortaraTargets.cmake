# Adds every direct subfolder of DIR that has its own CMakeLists.txt, in name order.
function(fortara_add_subdirectories dir)
    file(GLOB children RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}/${dir}" "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*")
    list(SORT children)
    foreach(child IN LISTS children)
        if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt")
            add_subdirectory("${dir}/${child}")
        endif()
    endforeach()
endfunction()

# fortara_library(NAME DIR [DEPS ...]): a library of every .cpp under DIR (static, or shared with
# FORTARA_SHARED_LIBS), with the folder above DIR on the include path so headers read as
# <room/File.h>. EXCLUDE names a pattern of files kept out of it.
function(fortara_library name dir)
    cmake_parse_arguments(ARG "" "INCLUDE_ROOT;EXCLUDE" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
    if(ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
    endif()
    if(NOT ARG_INCLUDE_ROOT)
        get_filename_component(ARG_INCLUDE_ROOT "${dir}" DIRECTORY)
    endif()
    if(sources)
        add_library(${name} ${FORTARA_LIBRARY_TYPE} ${sources})
        set_target_properties(${name} PROPERTIES DEFINE_SYMBOL "")
        target_include_directories(${name} PUBLIC "${ARG_INCLUDE_ROOT}")
        target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE fortara_warnings)
    else()
        # A room with headers only so far.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE "${ARG_INCLUDE_ROOT}")
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

# fortara_test(NAME SOURCES ... LIBS ... [ENV ...]): one GoogleTest binary, registered test by test.
function(fortara_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT;PROCESSORS" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock fortara_warnings)
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    if(FORTARA_SANITIZE)
        target_sources(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests/fixtures/sanitizer/LeakCheckDefaults.cpp")
    endif()
    # The same leak-checker option for binaries that bring their own defaults (LeakCheckDefaults.cpp).
    set(env "${ARG_ENV}")
    if(FORTARA_SANITIZE AND NOT env MATCHES "ASAN_OPTIONS=")
        list(APPEND env "ASAN_OPTIONS=intercept_tls_get_addr=0")
    endif()
    # TIMEOUT: each test's limit in seconds, for tests that run longer than CTest's default;
    # LABELS: CTest labels, so a slow set can be picked (ctest -L) or left out (ctest -LE);
    # PROCESSORS: the cores each test keeps busy (tests that run programs of their own), so a
    # parallel CTest starts fewer of them at once.
    # (ENVIRONMENT stays one quoted argument: its entries are a list of their own.)
    set(more "")
    if(ARG_TIMEOUT)
        list(APPEND more TIMEOUT ${ARG_TIMEOUT})
    endif()
    if(ARG_LABELS)
        list(APPEND more LABELS ${ARG_LABELS})
    endif()
    if(ARG_PROCESSORS)
        list(APPEND more PROCESSORS ${ARG_PROCESSORS})
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${env}" ${more})
endfunction()
