# Strict warnings for the project's own targets only; third-party headers come in as system
# includes and are not held to them.
add_library(helixor_warnings INTERFACE)
target_compile_options(helixor_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wconversion -Wshadow)
if(HELIXOR_WERROR)
  target_compile_options(helixor_warnings INTERFACE -Werror)
  # GCC 12 at -O3 reports overlapping copies inside libstdc++'s own string code that cannot
  # happen (GCC bug 105329); it stays a warning there rather than stopping the build.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(helixor_warnings INTERFACE -Wno-error=restrict)
  endif()
endif()

# Qt's string hygiene: no implicit conversions between QString and char arrays.
add_library(helixor_qt_defs INTERFACE)
target_compile_definitions(helixor_qt_defs INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_USE_QSTRINGBUILDER QT_NO_FOREACH)

# helixor_add_gtest(NAME SOURCES... LIBS ...): a GoogleTest executable registered with CTest.
function(helixor_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main helixor_warnings)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# helixor_add_qtest(NAME SOURCES... LIBS ...): a Qt Test executable run offscreen by CTest.
function(helixor_add_qtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test Qt6::Widgets helixor_warnings helixor_qt_defs)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
endfunction()
