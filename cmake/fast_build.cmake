# Fast fresh builds (FW_FAST_BUILD): every library and program compiles against one of two shared
# precompiled headers, the standard library with glm and nlohmann-json for the code, and the same
# with GoogleTest for the tests; the libraries are unity builds too. Test files stay one
# translation unit each, so their file-local helpers may share names. A precompiled header that
# does not match a target's flags is ignored by the compiler, so this changes build time, never
# the result.

# SDL2's flags define _REENTRANT, and a precompiled header is refused where that macro differs;
# it changes nothing in glibc, so every target gets it.
add_compile_definitions(_REENTRANT)
# With a precompiled header GCC 12 reports its own std::string inlining as out-of-bounds
# and overflowing (the same code compiled without one is clean), so those checks are left to
# the normal build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread -Wno-restrict)
endif()

set(FW_PCH_HEADERS
  <algorithm> <array> <chrono> <cmath> <coroutine> <cstddef> <cstdint> <cstdio> <cstdlib>
  <cstring> <filesystem> <fstream> <functional> <map> <memory> <optional> <set> <sstream>
  <string> <string_view> <unordered_map> <utility> <vector>
  <glm/glm.hpp> <glm/gtc/matrix_transform.hpp> <glm/gtc/quaternion.hpp> <nlohmann/json.hpp>)
if(EMSCRIPTEN)
  # The web build's standard library has only the older coroutine header.
  list(TRANSFORM FW_PCH_HEADERS REPLACE "^<coroutine>$" "<experimental/coroutine>")
endif()

file(WRITE ${CMAKE_BINARY_DIR}/fw_pch_anchor.cpp "// The precompiled headers are built with this file.\n")
add_library(fw_pch STATIC ${CMAKE_BINARY_DIR}/fw_pch_anchor.cpp)
target_link_libraries(fw_pch PRIVATE glm::glm nlohmann_json::nlohmann_json)
target_precompile_headers(fw_pch PRIVATE ${FW_PCH_HEADERS})

if(TARGET GTest::gtest)
  add_library(fw_test_pch STATIC ${CMAKE_BINARY_DIR}/fw_pch_anchor.cpp)
  target_link_libraries(fw_test_pch PRIVATE glm::glm nlohmann_json::nlohmann_json GTest::gtest)
  target_precompile_headers(fw_test_pch PRIVATE ${FW_PCH_HEADERS} <gtest/gtest.h>)
endif()

# Gives every C++ library and executable defined under the listed folders one of the headers:
# test programs (linked with GoogleTest) the test header, everything else the code header and,
# for libraries, a unity build.
function(fw_build_fast)
  set(pending ${ARGN})
  while(pending)
    list(POP_FRONT pending dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      get_target_property(sources ${target} SOURCES)
      if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR target MATCHES "^fw_(test_)?pch$"
         OR NOT sources MATCHES "\\.cpp")
        continue()
      endif()
      get_target_property(links ${target} LINK_LIBRARIES)
      if(links MATCHES "GTest::")
        target_precompile_headers(${target} REUSE_FROM fw_test_pch)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 12)
      else()
        target_precompile_headers(${target} REUSE_FROM fw_pch)
        if(type STREQUAL "STATIC_LIBRARY")
          set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 12)
        endif()
      endif()
    endforeach()
  endwhile()
endfunction()
