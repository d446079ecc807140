# SPDX-License-Identifier: Apache-2.0
# add_sorvane_test(NAME SOURCES src... LIBS lib...)
# Builds one GoogleTest executable and registers it with ctest. Every test runs
# with the offscreen Qt platform and a Japanese UTF-8 locale (the window's own
# language) so that no display is needed; ENV may set another language.
find_package(GTest REQUIRED)

function(add_sorvane_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANGUAGE=;LC_ALL=ja_JP.UTF-8;LC_MESSAGES=;LANG=ja_JP.UTF-8;SORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR};${ARG_ENV}"
    TIMEOUT 600)
endfunction()

# Every tests/<dir>/test_*.cpp becomes one test executable linked with LIBS.
function(add_sorvane_tests_in_dir prefix)
  cmake_parse_arguments(ARG "" "" "LIBS;EXTRA_SOURCES" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  foreach(src IN LISTS test_sources)
    get_filename_component(stem ${src} NAME_WE)
    add_sorvane_test(${prefix}_${stem} SOURCES ${src} ${ARG_EXTRA_SOURCES} LIBS ${ARG_LIBS})
  endforeach()
endfunction()
