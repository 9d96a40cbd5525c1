# Shared build settings and the helpers every folder uses.

add_library(orvane_options INTERFACE)
target_compile_options(orvane_options INTERFACE
    -Wall -Wextra -Wnon-virtual-dtor -Woverloaded-virtual -Wformat=2 -Wold-style-cast
    $<$<CXX_COMPILER_ID:GNU>:-Wshadow=compatible-local>)
target_compile_definitions(orvane_options INTERFACE QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_ASCII QT_NO_FOREACH)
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
    # Everything the fuzz targets reach is instrumented; the targets add libFuzzer's own main. Optimised even
    # in a debug build: unoptimised, the parsers take a few hundred inputs a second and the fuzzer explores
    # little.
    target_compile_options(orvane_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
        -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1)
    target_link_options(orvane_options INTERFACE -fsanitize=address,undefined)
endif()

# The version header, generated from project(VERSION).
configure_file(${PROJECT_SOURCE_DIR}/src/state/Version.h.in ${PROJECT_BINARY_DIR}/generated/state/Version.h @ONLY)
target_include_directories(orvane_options INTERFACE ${PROJECT_BINARY_DIR}/generated)

# The layers, bottom up:
#   orvane_state, orvane_platform          shared state; the platform without widgets (files, text, network,
#                                          keyring, speech, clock, service addresses)
#   orvane_platform_widgets                the platform's windows, forms, fields, boxes, dialogs, printing
#   orvane_localservice                    the local service, on the widget-free platform
#   orvane_<subsystem>_core                src/<subsystem>/core/: logic that needs no widget; links state, the
#                                          widget-free platform and the cores it names. Compiled with
#                                          ORVANE_CORE, under which a widget header refuses to compile, and
#                                          without Qt Widgets' include folder (tests check both).
#   orvane_<subsystem>                     the windows and the procedures that drive them
#   orvane_windows                         every window library as one link group (see below)
# The windows write each other's named controls, so their libraries call each other in a circle: they alone
# are linked as one group.
set_property(GLOBAL PROPERTY ORVANE_WINDOW_LIBRARIES "")
set_property(GLOBAL PROPERTY ORVANE_CORE_LIBRARIES "")

function(_orvane_sources out folder)
    file(GLOB _found CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h ${folder}/*.qrc)
    list(FILTER _found EXCLUDE REGEX "/main\\.cpp$")  # a folder's main.cpp is an executable's entry
    set(${out} ${_found} PARENT_SCOPE)
endfunction()

# orvane_compile_as_core(<target>): what a core is built with: ORVANE_CORE, the state and the widget-free
# platform. The build checks compile their samples with it too.
function(orvane_compile_as_core target)
    target_compile_definitions(${target} PRIVATE ORVANE_CORE)
    target_link_libraries(${target} PUBLIC orvane_options orvane_state orvane_platform)
endfunction()

# orvane_add_core(<subsystem> [LINKS ...]): src/<subsystem>/core/ as orvane_<subsystem>_core.
function(orvane_add_core name)
    cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
    _orvane_sources(_sources ${CMAKE_CURRENT_SOURCE_DIR}/core)
    add_library(orvane_${name}_core STATIC ${_sources})
    orvane_compile_as_core(orvane_${name}_core)
    target_link_libraries(orvane_${name}_core PUBLIC ${ARG_LINKS})
    set_property(GLOBAL APPEND PROPERTY ORVANE_CORE_LIBRARIES orvane_${name}_core)
endfunction()

# orvane_add_windows(<subsystem> [LINKS ...]): the rest of src/<subsystem>/ as orvane_<subsystem>, a member
# of the window group. Window code may use every core.
function(orvane_add_windows name)
    cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
    _orvane_sources(_sources ${CMAKE_CURRENT_SOURCE_DIR})
    add_library(orvane_${name} STATIC ${_sources})
    target_link_libraries(orvane_${name} PUBLIC orvane_options orvane_state orvane_platform_widgets
        ${ARG_LINKS})
    set_property(GLOBAL APPEND PROPERTY ORVANE_WINDOW_LIBRARIES orvane_${name})
endfunction()

# Called once every library exists.
function(orvane_finish_windows)
    get_property(_libs GLOBAL PROPERTY ORVANE_WINDOW_LIBRARIES)
    get_property(_cores GLOBAL PROPERTY ORVANE_CORE_LIBRARIES)
    foreach(_lib ${_libs})
        target_link_libraries(${_lib} PUBLIC ${_cores})
    endforeach()
    list(JOIN _libs "," _joined)
    add_library(orvane_windows INTERFACE)
    target_link_libraries(orvane_windows INTERFACE "$<LINK_GROUP:RESCAN,${_joined}>" ${_libs})
endfunction()

# orvane_add_test(<name> SOURCES <folder> LINKS <libraries> [DATA <folder>] [LAUNCHER <script>]): one
# GoogleTest binary test_<name> from the .cpp files of tests/<folder>/, its data in tests/<folder>/data unless
# DATA names another folder; a launcher wraps both the listing and every run.
function(orvane_add_test name)
    cmake_parse_arguments(ARG "" "SOURCES;LAUNCHER;DATA" "LINKS" ${ARGN})
    if(NOT ARG_DATA)
        set(ARG_DATA ${ARG_SOURCES}/data)
    endif()
    file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SOURCES}/*.cpp)
    if(NOT _sources)
        return()
    endif()
    set(_target test_${name})
    add_executable(${_target} ${_sources})
    target_link_libraries(${_target} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock Qt6::Test)
    target_compile_definitions(${_target} PRIVATE
        ORVANE_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DATA}"
        ORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    if(ARG_LAUNCHER)
        set_target_properties(${_target} PROPERTIES CROSSCOMPILING_EMULATOR ${ARG_LAUNCHER})
    endif()
    # Deadlines for a hung binary, not expectations: the exhaustive codec tests take most of a minute on a quiet
    # machine and several times that on a busy one.
    gtest_discover_tests(${_target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 600
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 1800)
endfunction()

# orvane_require_targets(<prefix>): every .cpp of the calling folder is a target <prefix><name>. Where each target
# has its own line (its own link line), a source without one would never be built nor run.
function(orvane_require_targets prefix)
    file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(_source ${_sources})
        get_filename_component(_name ${_source} NAME_WE)
        if(NOT TARGET ${prefix}${_name})
            file(RELATIVE_PATH _file ${PROJECT_SOURCE_DIR} ${_source})
            message(FATAL_ERROR "${_file} has no target ${prefix}${_name} in ${CMAKE_CURRENT_LIST_FILE}")
        endif()
    endforeach()
endfunction()
