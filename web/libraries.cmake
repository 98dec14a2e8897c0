# The web build's libraries, as the desktop build names them (PkgConfig::SDL and so on), so the
# engine's and the game's CMake files are the same for both. TINTWISE_WEB_DEPS holds what
# tools/web/libs.sh made: include/ and lib/ of SDL2, SDL2_image, SDL2_ttf, SDL2_mixer, FreeType,
# libpng, libwebp, zlib, SQLite, libzip and libsodium, and the headers of nlohmann/json and
# libcurl.
set(TINTWISE_WEB_DEPS "" CACHE PATH "The web libraries' prefix (tools/web/libs.sh)")
if(NOT EXISTS "${TINTWISE_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "TINTWISE_WEB_DEPS '${TINTWISE_WEB_DEPS}' holds no web libraries: "
          "run tools/web/libs.sh DIR first (make web does)")
endif()
set(web_inc ${TINTWISE_WEB_DEPS}/include)
set(web_lib ${TINTWISE_WEB_DEPS}/lib)

# Threads are WebAssembly threads (docs/engine.md): every object and the link use -pthread.
add_compile_options(-pthread)
add_link_options(-pthread)
# clang 14 takes C++20 coroutines through libc++ 13's <experimental/coroutine> (core/compat.h),
# and says that this will end with LLVM 15.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
# A routine resumes the next one by a tail call (symmetric transfer): WebAssembly's tail calls.
add_compile_options(-mtail-call)
add_link_options(-mtail-call)

add_library(tintwise_web_sdl INTERFACE)
target_include_directories(tintwise_web_sdl SYSTEM INTERFACE ${web_inc} ${web_inc}/SDL2)
target_link_libraries(tintwise_web_sdl INTERFACE ${web_lib}/libSDL2_ttf.a ${web_lib}/libfreetype.a
  ${web_lib}/libSDL2_image.a ${web_lib}/libpng16.a ${web_lib}/libwebpdemux.a ${web_lib}/libwebp.a
  ${web_lib}/libSDL2_mixer.a ${web_lib}/libSDL2.a ${web_lib}/libz.a)
add_library(PkgConfig::SDL ALIAS tintwise_web_sdl)

add_library(tintwise_web_native INTERFACE)
target_include_directories(tintwise_web_native SYSTEM INTERFACE ${web_inc})
target_link_libraries(tintwise_web_native INTERFACE ${web_lib}/libsqlite3.a ${web_lib}/libzip.a
  ${web_lib}/libsodium.a ${web_lib}/libz.a)
add_library(PkgConfig::NATIVE ALIAS tintwise_web_native)

add_library(tintwise_web_json INTERFACE)
target_include_directories(tintwise_web_json SYSTEM INTERFACE ${web_inc})
add_library(nlohmann_json::nlohmann_json ALIAS tintwise_web_json)
add_library(Threads::Threads INTERFACE IMPORTED)

# The mixer is linked (core/shared_library_web.cpp); libcurl's header only describes the calls
# that io/curl_api_web.cpp answers with the browser's fetch.
set(LAZY_INCLUDE_DIRS ${web_inc} ${web_inc}/SDL2)

# ICU: the one call the game makes, answered by the browser (web/icu).
add_library(tintwise_web_icu STATIC ${CMAKE_CURRENT_LIST_DIR}/icu/uchar_web.cpp)
target_include_directories(tintwise_web_icu SYSTEM PUBLIC ${CMAKE_CURRENT_LIST_DIR}/icu)
add_library(PkgConfig::ICU ALIAS tintwise_web_icu)
