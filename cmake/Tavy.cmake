# Helpers shared by the layer folders. A layer is one static library of every .cpp in its folder;
# a test folder is one GoogleTest executable of its *_test.cpp files (label "unit") and one of its
# *_threaded_test.cpp files (label "threaded", also run under ThreadSanitizer).

function(tavy_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

set(TAVY_TEST_ENV
    "QT_QPA_PLATFORM=offscreen;SDL_AUDIODRIVER=dummy;TAVY_SOURCE_DIR=${CMAKE_SOURCE_DIR};TAVY_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
if(TAVY_SANITIZE STREQUAL "thread")
  list(APPEND TAVY_TEST_ENV
       "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp")
endif()

function(tavy_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB threaded CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_threaded_test.cpp)
  set(unit ${all})
  if(threaded)
    list(REMOVE_ITEM unit ${threaded})
  endif()
  # Helpers of this folder, and the ones every test folder shares (tests/common).
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_support.cpp
       ${CMAKE_SOURCE_DIR}/tests/common/*_support.cpp)
  if(unit)
    add_executable(${name} ${unit} ${support})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    gtest_discover_tests(${name} NO_PRETTY_VALUES PROPERTIES LABELS unit ENVIRONMENT "${TAVY_TEST_ENV}"
                         DISCOVERY_TIMEOUT 60)
    add_dependencies(unit_tests ${name})
  endif()
  if(threaded)
    add_executable(${name}_threaded ${threaded} ${support})
    target_link_libraries(${name}_threaded PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
    target_include_directories(${name}_threaded PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    gtest_discover_tests(${name}_threaded NO_PRETTY_VALUES PROPERTIES LABELS threaded ENVIRONMENT "${TAVY_TEST_ENV}"
                         DISCOVERY_TIMEOUT 60)
    add_dependencies(threaded_tests ${name}_threaded)
  endif()
endfunction()
