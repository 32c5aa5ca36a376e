# Warnings are errors where the developers build (the presets default, asan,
# tsan and fuzz, which CI runs) and nowhere else: a release build and a plain
# `cmake` keep the warnings but not -Werror, so that the new warnings of a
# newer compiler stop no user's or packager's build.
#
# cmake -DSOURCE_DIR=<source> -DWORK_DIR=<scratch> -P warnings_test.cmake

cmake_minimum_required(VERSION 3.25)

set(werror_presets default asan tsan fuzz)

file(READ "${SOURCE_DIR}/CMakePresets.json" presets)
string(JSON count LENGTH "${presets}" configurePresets)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${presets}" configurePresets ${i} name)
  string(JSON value ERROR_VARIABLE unset GET "${presets}" configurePresets ${i} cacheVariables
         LUMATRAK_WERROR)
  if(unset)
    set(value OFF)
  endif()
  if(name IN_LIST werror_presets)
    set(expected ON)
  else()
    set(expected OFF)
  endif()
  if(NOT value STREQUAL expected)
    message(SEND_ERROR "preset ${name}: LUMATRAK_WERROR is ${value}, not ${expected}")
  endif()
endforeach()

# What the option does to the compiler's flags: a plain configuration, and
# one that asks for it.
foreach(werror IN ITEMS plain ON)
  set(dir "${WORK_DIR}/${werror}")
  file(REMOVE_RECURSE "${dir}")
  set(options -DLUMATRAK_BUILD_TESTS=OFF -DLUMATRAK_BUILD_BENCH=OFF)
  if(werror STREQUAL "ON")
    list(APPEND options -DLUMATRAK_WERROR=ON)
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${dir}" ${options}
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors TIMEOUT 120)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "configuring (${werror}) failed: ${result}\n${errors}")
  endif()
  file(READ "${dir}/compile_commands.json" commands)
  foreach(flag -Wall -Wextra)
    if(NOT commands MATCHES " ${flag} ")
      message(SEND_ERROR "${werror}: ${flag} is missing")
    endif()
  endforeach()
  if(commands MATCHES " -Werror( |\")")
    set(found ON)
  else()
    set(found OFF)
  endif()
  if(werror STREQUAL "ON" AND NOT found)
    message(SEND_ERROR "LUMATRAK_WERROR=ON: -Werror is missing")
  elseif(werror STREQUAL "plain" AND found)
    message(SEND_ERROR "a plain configuration passes -Werror")
  endif()
  file(REMOVE_RECURSE "${dir}")
endforeach()
