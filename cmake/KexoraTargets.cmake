# Helpers that every folder uses to declare its library, programs and tests the same way.

function(kx_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
        -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wformat=2)
    if(KX_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# kx_add_library(<target> SOURCES ... [LIBS ...])
# Headers are included from the project root: #include "store/CFolder.h".
function(kx_add_library target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
    kx_set_warnings(${target})
endfunction()

# kx_add_program(<target> SOURCES ... [LIBS ...])
# A program names only the shared libraries its code calls (--as-needed): a static library's
# libraries come with it to every program that links it, but the loader maps, relocates and
# initialises each one named at every start, also where the objects that use it were left out.
function(kx_add_program target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${target} ${ARG_SOURCES})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS})
    target_link_options(${target} PRIVATE "LINKER:--as-needed")
    kx_set_warnings(${target})
endfunction()

# kx_name_runtime_first(<target> <Qt library targets>...)
# The dynamic loader looks each symbol up in a program's libraries in the order they are named,
# and the libraries Qt and the others name come after all of them. The Qt libraries given and
# the C and C++ run-time libraries, which define nearly everything looked up, are named first (as
# a bare Qt program names them), ahead of the fax, sound, print and network libraries, which
# define little of it. None of the later libraries defines their symbols, so no binding changes.
function(kx_name_runtime_first target)
    set(first)
    foreach(library ${ARGN})
        list(APPEND first $<TARGET_FILE:${library}>)
    endforeach()
    target_link_options(${target} PRIVATE "LINKER:--push-state,--no-as-needed" ${first}
        -lstdc++ -l:libm.so.6 -lgcc_s -l:libc.so.6 "LINKER:--pop-state")
endfunction()

# kx_add_test(<name> LABEL <label> SOURCES ... [LIBS ...] [GUI] [SERIAL] [TIMEOUT <seconds>])
# One GoogleTest executable, registered with CTest test by test under the given label, so that
# `ctest -L store` runs the store's tests. Core tests get a QCoreApplication, GUI tests a
# QApplication (run with QT_QPA_PLATFORM=offscreen). SERIAL tests run while no other test does.
# TIMEOUT gives each of its tests longer than the suite's default, for tests that wait out a
# peer's own timers.
function(kx_add_test name)
    cmake_parse_arguments(ARG "GUI;SERIAL" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE kx_testsupport_gui)
    else()
        target_link_libraries(${name} PRIVATE kx_testsupport_core)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
    kx_set_warnings(${name})
    set(serial FALSE)
    if(ARG_SERIAL)
        set(serial TRUE)
    endif()
    set(timeout)
    if(ARG_TIMEOUT)
        set(timeout TIMEOUT ${ARG_TIMEOUT})
    endif()
    gtest_discover_tests(${name}
        PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT QT_QPA_PLATFORM=offscreen RUN_SERIAL ${serial}
                   ${timeout}
        DISCOVERY_TIMEOUT 30)
endfunction()

include(GoogleTest)
