# Shared build settings and the helpers every folder uses.

add_library(orvane_options INTERFACE)
target_compile_options(orvane_options INTERFACE
    -Wall -Wextra -Wnon-virtual-dtor -Woverloaded-virtual -Wformat=2
    $<$<CXX_COMPILER_ID:GNU>:-Wshadow=compatible-local>)
target_compile_definitions(orvane_options INTERFACE QT_NO_CAST_TO_ASCII QT_NO_FOREACH)
target_include_directories(orvane_options INTERFACE ${PROJECT_SOURCE_DIR}/src)
if(ORVANE_WERROR)
    target_compile_options(orvane_options INTERFACE -Werror)
endif()
if(ORVANE_SANITIZE)
    set(_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_compile_options(orvane_options INTERFACE ${_san})
    target_link_options(orvane_options INTERFACE ${_san})
endif()
if(ORVANE_FUZZ)
    # Everything the fuzz targets reach is instrumented; the targets add libFuzzer's own main.
    target_compile_options(orvane_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
        -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(orvane_options INTERFACE -fsanitize=address,undefined)
endif()

# The subsystems call each other freely (every window names the main window's controls), so the
# static libraries are linked as one group.
set_property(GLOBAL PROPERTY ORVANE_LIBRARIES "")

# orvane_add_library(<name> [LINKS ...]): one static library from the .cpp files of the calling folder.
function(orvane_add_library name)
    cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
    file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
        ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    list(FILTER _sources EXCLUDE REGEX "/main\\.cpp$")  # a folder's main.cpp is an executable's entry
    add_library(orvane_${name} STATIC ${_sources})
    target_link_libraries(orvane_${name} PUBLIC orvane_options Qt6::Core Qt6::Gui Qt6::Widgets ${ARG_LINKS})
    set_property(GLOBAL APPEND PROPERTY ORVANE_LIBRARIES orvane_${name})
endfunction()

# Called once every library exists: orvane_all links them all as one group.
function(orvane_finish_libraries)
    get_property(_libs GLOBAL PROPERTY ORVANE_LIBRARIES)
    list(JOIN _libs "," _joined)
    add_library(orvane_all INTERFACE)
    target_link_libraries(orvane_all INTERFACE "$<LINK_GROUP:RESCAN,${_joined}>" ${_libs})
endfunction()

# orvane_add_test(<folder> [LAUNCHER <script>]): one GoogleTest binary from tests/<folder>/*.cpp; a launcher
# wraps both the listing and every run of its tests.
function(orvane_add_test folder)
    cmake_parse_arguments(ARG "" "LAUNCHER" "" ${ARGN})
    file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    if(NOT _sources)
        return()
    endif()
    set(_target test_${folder})
    add_executable(${_target} ${_sources})
    target_link_libraries(${_target} PRIVATE orvane_testsupport orvane_all GTest::gtest GTest::gmock Qt6::Test)
    target_compile_definitions(${_target} PRIVATE
        ORVANE_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/${folder}/data"
        ORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    if(ARG_LAUNCHER)
        set_target_properties(${_target} PROPERTIES CROSSCOMPILING_EMULATOR ${ARG_LAUNCHER})
    endif()
    gtest_discover_tests(${_target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endfunction()
