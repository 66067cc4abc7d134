# velmora_unity_batches(TARGET ROOT SIZE NAME [MATCH REGEX] [FIRST_LINE REGEX])
# Compiles the target's .cpp files below ROOT SIZE to a translation unit: a unit whose files are short
# behind big headers costs mostly what parsing those headers costs, once per unit. Only files whose path
# matches MATCH and whose first line matches FIRST_LINE are batched, when given. A batch includes its
# files by their path below ROOT (so that the batch's text, and the compiler cache's entry, are the same
# in every checkout; ROOT is on the target's include path) and is written as
# unity/TARGET_NAME_<i>.cpp. A SIZE of 1 leaves each file a unit of its own.
function(velmora_unity_batches target root size name)
  cmake_parse_arguments(PARSE_ARGV 4 _arg "" "MATCH;FIRST_LINE" "")
  if(size LESS_EQUAL 1)
    return()
  endif()
  get_target_property(_srcs ${target} SOURCES)
  set(_batch)
  set(_n 0)
  set(_units)
  foreach(_f IN LISTS _srcs)
    if(NOT _f MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(IS_PREFIX root "${_f}" NORMALIZE _below)
    if(NOT _below OR (_arg_MATCH AND NOT _f MATCHES "${_arg_MATCH}"))
      continue()
    endif()
    if(_arg_FIRST_LINE)
      file(STRINGS ${_f} _first LIMIT_COUNT 1)
      if(NOT _first MATCHES "${_arg_FIRST_LINE}")
        continue()
      endif()
    endif()
    file(RELATIVE_PATH _rel ${root} ${_f})
    string(APPEND _batch "#include \"${_rel}\"\n")
    set_source_files_properties(${_f} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    math(EXPR _n "${_n} + 1")
    if(_n EQUAL size)
      list(APPEND _units "${_batch}")
      set(_batch)
      set(_n 0)
    endif()
  endforeach()
  if(_batch)
    list(APPEND _units "${_batch}")
  endif()
  set(_i 0)
  foreach(_text IN LISTS _units)
    set(_unit ${CMAKE_CURRENT_BINARY_DIR}/unity/${target}_${name}_${_i}.cpp)
    set(_text "// Units of ${target} compiled as one (cmake/Layer.cmake).\n${_text}")
    # Written only when it changes, so that a configure run does not make the batch compile again.
    if(EXISTS ${_unit})
      file(READ ${_unit} _old)
    else()
      set(_old)
    endif()
    if(NOT _old STREQUAL _text)
      file(WRITE ${_unit} "${_text}")
    endif()
    target_sources(${target} PRIVATE ${_unit})
    math(EXPR _i "${_i} + 1")
  endforeach()
endfunction()

# velmora_layer(NAME DIR DEPS...)
# One static library per layer from every .cpp below DIR. Files ending in _posix.cpp or _win32.cpp are
# platform implementations: only the one for the target system is compiled.
function(velmora_layer name dir)
  file(GLOB_RECURSE _all CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(_srcs)
  foreach(_f IN LISTS _all)
    if(DEFINED VELMORA_LAYER_EXCLUDE AND _f MATCHES "${VELMORA_LAYER_EXCLUDE}")
      continue()
    endif()
    if(_f MATCHES "_posix\\.cpp$")
      if(VELMORA_OS STREQUAL "posix")
        list(APPEND _srcs ${_f})
      endif()
    elseif(_f MATCHES "_win32\\.cpp$")
      if(VELMORA_OS STREQUAL "win32")
        list(APPEND _srcs ${_f})
      endif()
    else()
      list(APPEND _srcs ${_f})
    endif()
  endforeach()
  if(NOT _srcs)
    # A layer that has no units yet still passes its dependencies on.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include)
    if(ARGN)
      target_link_libraries(${name} INTERFACE ${ARGN})
    endif()
    return()
  endif()
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include)
  if(ARGN)
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
endfunction()

# velmora_test(NAME DIR DEPS...)
# One test program per layer from every .cpp below DIR, with the shared test main; its files are compiled
# VELMORA_TEST_BATCH to a unit (velmora_unity_batches), so two of them must not declare the same name at
# the same namespace level (scripts/check-unity).
# On Windows, files with an include matching VELMORA_TEST_EXCLUDE are left out (they test what the
# Windows build does not have); ${name}_ENVIRONMENT adds to the program's environment and ${name}_SCRATCH
# names a host folder emptied before each run.
function(velmora_test name dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(WIN32 AND DEFINED VELMORA_TEST_EXCLUDE)
    foreach(_f IN LISTS _srcs)
      file(STRINGS ${_f} _hit REGEX "^#include [<\"](${VELMORA_TEST_EXCLUDE})")
      if(_hit)
        list(REMOVE_ITEM _srcs ${_f})
      endif()
    endforeach()
  endif()
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} velmora_testmain GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  velmora_unity_batches(${name} ${PROJECT_SOURCE_DIR}/tests ${VELMORA_TEST_BATCH} batch)
  if(WIN32)
    # Under Wine each process start costs seconds: one entry per program, run by tests/windows/run-gtest.sh
    # in the Wine prefix beside the module.
    add_test(NAME ${name}
      COMMAND sh ${PROJECT_SOURCE_DIR}/tests/windows/run-gtest.sh $<TARGET_FILE_DIR:KVOCompact> $<TARGET_FILE:${name}>
              ${${name}_SCRATCH})
    set(_env WINEDEBUG=-all VELMORA_SOURCE_DIR=Z:${PROJECT_SOURCE_DIR} ${${name}_ENVIRONMENT})
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900 ENVIRONMENT "${_env}")
  else()
    # Linked position-dependent: a test program carries the whole library, whose 1.7 million relative
    # relocations a position-independent program would apply at every start. The libraries and the
    # module stay position-independent.
    target_link_options(${name} PRIVATE -no-pie)
    # The suite runs the program as VELMORA_TEST_SHARDS GoogleTest shards, NAME/0 ... NAME/<N-1>, each a
    # process that runs its share of the tests: a start costs more than most tests, under the
    # sanitizers most of all. Each test is an entry of its own too, labelled "case" and left out of the
    # presets' runs: ctest -L case -R Suite.Test runs one alone.
    set(_env "VELMORA_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    math(EXPR _last "${VELMORA_TEST_SHARDS} - 1")
    foreach(_i RANGE ${_last})
      add_test(NAME ${name}/${_i} COMMAND ${name} --gtest_color=no)
      set_tests_properties(${name}/${_i} PROPERTIES
        ENVIRONMENT "${_env};GTEST_TOTAL_SHARDS=${VELMORA_TEST_SHARDS};GTEST_SHARD_INDEX=${_i}")
    endforeach()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${_env}" LABELS case)
  endif()
endfunction()
