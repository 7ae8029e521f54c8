# The web build's stand-ins for what the native build finds on the system. The header-only
# libraries (glm, nlohmann-json, stb) come from the system's include folder through a folder of
# links, so that nothing else of it (native SDL, GL or OpenAL headers) is seen; OpenAL, GLES 3
# (WebGL 2) and the C library come with the compiler.
set(FW_WEB_SYSTEM_INCLUDE /usr/include CACHE PATH "where the glm, nlohmann and stb header folders are")
set(FW_WEB_HEADERS ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${FW_WEB_HEADERS})
foreach(lib glm nlohmann stb)
  if(NOT EXISTS ${FW_WEB_SYSTEM_INCLUDE}/${lib})
    message(FATAL_ERROR "${FW_WEB_SYSTEM_INCLUDE}/${lib} is missing: scripts/setup installs it")
  endif()
  file(CREATE_LINK ${FW_WEB_SYSTEM_INCLUDE}/${lib} ${FW_WEB_HEADERS}/${lib} SYMBOLIC)
endforeach()

add_library(glm::glm INTERFACE IMPORTED GLOBAL)
target_include_directories(glm::glm SYSTEM INTERFACE ${FW_WEB_HEADERS})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${FW_WEB_HEADERS})
# stb's implementations are compiled here (the native build links Debian's libstb).
add_library(fw_web_stb STATIC ${CMAKE_SOURCE_DIR}/cmake/stb_implementation.c)
target_include_directories(fw_web_stb SYSTEM PUBLIC ${FW_WEB_HEADERS}/stb)
target_compile_options(fw_web_stb PRIVATE -w)
add_library(PkgConfig::FW_STB INTERFACE IMPORTED GLOBAL)
target_link_libraries(PkgConfig::FW_STB INTERFACE fw_web_stb)

# No threads: pages served by a plain static file server cannot share memory between workers.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
add_library(PkgConfig::OPENAL INTERFACE IMPORTED GLOBAL)
target_link_libraries(PkgConfig::OPENAL INTERFACE openal)
add_library(PkgConfig::GLES INTERFACE IMPORTED GLOBAL)
# FULL_ES3: glMapBufferRange (the renderer's read-backs) on top of WebGL 2.
target_link_options(PkgConfig::GLES INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=1)

# The compiler's standard library has only <experimental/coroutine> (platform/scene/coroutine.h).
add_compile_options(-Wno-deprecated-experimental-coroutine)
# Scene data throws on bad input and reports what was wrong; the page catches it like the
# desktop does.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
