#!/usr/bin/env bash
# Builds the C libraries of the web build with Debian's emscripten, from Debian's own source
# packages, and copies them into one prefix for the web build tree.
#
#   tools/web/libs.sh DEST     headers in DEST/include, static libraries in DEST/lib
#
# Each library is built once and kept in a cache keyed by its Debian version
# (${XDG_CACHE_HOME:-~/.cache}/tintwise-web/lib/NAME-VERSION), so later builds and fresh clones
# reuse it. Sources come through an apt configuration of our own (its own source list and state
# folder, under the cache): the machine's apt sources are read, never changed.
set -euo pipefail
dest=${1:?usage: tools/web/libs.sh DEST}
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)
cache=${TINTWISE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tintwise-web}
jobs=${JOBS:-$(nproc)}
# Two web builds at once (two trees, or CI beside a person's build) share the cache: the second
# waits for the first, then finds its libraries built.
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
# Every library is compiled for WebAssembly threads (shared memory): the engine's workers are
# threads on the web too (docs/engine.md), and wasm-ld links no thread-less object into them.
export CFLAGS="-O2 -pthread" CXXFLAGS="-O2 -pthread" LDFLAGS="-pthread"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # emscripten's JavaScript optimiser

# ---- apt of our own: the machine's Debian archives, as source lists ----
apt_root=$cache/apt
apt_opts=(-o "Dir::Etc::SourceList=$apt_root/sources.list" -o "Dir::Etc::SourceParts=/dev/null"
  -o "Dir::State=$apt_root/state" -o "Dir::Cache=$apt_root/cache" -o "Debug::NoLocking=1"
  -o "APT::Sandbox::User=root")
apt_ready=0
apt_setup() {
  ((apt_ready)) && return
  mkdir -p "$apt_root/state/lists/partial" "$apt_root/cache/archives/partial"
  # Every Debian archive the machine uses (one-line and deb822 lists), as deb-src lines.
  {
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
      sed -n 's/^deb \(.*debian.*\)$/deb-src \1/p'
    for f in /etc/apt/sources.list.d/*.sources; do
      [[ -f $f ]] || continue
      awk 'BEGIN { RS = ""; FS = "\n" }
        {
          types = uris = suites = comps = key = ""
          for (i = 1; i <= NF; i++) {
            split($i, kv, ": ")
            if (kv[1] == "Types") types = kv[2]
            if (kv[1] == "URIs") uris = kv[2]
            if (kv[1] == "Suites") suites = kv[2]
            if (kv[1] == "Components") comps = kv[2]
            if (kv[1] == "Signed-By") key = kv[2]
          }
          if (types ~ /deb/ && uris ~ /debian/) {
            n = split(suites, s, " ")
            for (j = 1; j <= n; j++)
              printf "deb-src [signed-by=%s] %s %s %s\n", key, uris, s[j], comps
          }
        }' "$f"
    done
  } | sort -u >"$apt_root/sources.list"
  if [[ ! -s $apt_root/sources.list ]]; then
    echo "web libs: no Debian archive in the machine's apt sources" >&2
    exit 1
  fi
  # Source downloads are unpacked as the caller (root has no sandbox user of apt's own here).
  apt-get "${apt_opts[@]}" update -qq
  apt_ready=1
}

# The Debian version of source package $1 to build: the installed binary package $2's when the
# archive still has it (the web build then uses the desktop's release), else the newest there.
version_of() {
  apt_setup
  local known installed
  known=$(apt-cache "${apt_opts[@]}" showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -u)
  installed=$(dpkg-query -W -f='${source:Version}' "$2" 2>/dev/null || true)
  if [[ -n $installed ]] && grep -qxF "$installed" <<<"$known"; then
    echo "$installed"
  else
    local newest=""
    for v in $known; do
      if [[ -z $newest ]] || dpkg --compare-versions "$v" gt "$newest"; then newest=$v; fi
    done
    echo "$newest"
  fi
}

# Unpacks source package $1 at version $2 into $3 and prints the source folder.
fetch() {
  local pkg=$1 ver=$2 dir=$3
  apt_setup
  rm -rf "$dir" && mkdir -p "$dir"
  (cd "$dir" && apt-get "${apt_opts[@]}" source -qq "$pkg=$ver" >/dev/null)
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -1
}

prefixes=()
# build NAME SOURCE-PACKAGE BINARY-PACKAGE: runs build_NAME SRC PREFIX once per Debian version.
build() {
  local name=$1 src=$2 bin=$3 ver
  local prefix recipe
  # The key: the library, its Debian version and the recipe below (a changed recipe rebuilds).
  recipe=$( (declare -f "build_$name"; declare -f cmake_lib; echo "$CFLAGS") | sha1sum | cut -c1-8)
  # A cached build of the installed version needs no apt at all (a warm cache is offline).
  ver=$(dpkg-query -W -f='${source:Version}' "$bin" 2>/dev/null || true)
  prefix=$cache/lib/$name-${ver//[:~]/_}-$recipe
  if [[ -z $ver || ! -f $prefix/.built ]]; then
    # A version the archive had when it was built, the installed one being gone from it.
    local cached
    cached=$(ls -d "$cache/lib/$name"-*-"$recipe" 2>/dev/null | tail -1 || true)
    if [[ -n $cached && -f $cached/.built ]]; then
      prefixes+=("$cached")
      return
    fi
    ver=$(version_of "$src" "$bin")
    [[ -n $ver ]] || { echo "web libs: apt knows no source of $src" >&2; exit 1; }
    prefix=$cache/lib/$name-${ver//[:~]/_}-$recipe
  fi
  if [[ ! -f $prefix/.built ]]; then
    echo "web libs: building $name $ver" >&2
    local work=$cache/sources/$name
    local start=$SECONDS
    local tree
    tree=$(fetch "$src" "$ver" "$work") && [[ -n $tree ]] ||
      { echo "web libs: cannot fetch the source of $src $ver" >&2; exit 1; }
    rm -rf "$prefix"
    # In a shell of its own that stops at its first failing step (set -e does not reach into a
    # command tested by if or ||, so the status is taken afterwards).
    local status=0
    set +e
    (set -e; cd "$tree"; "build_$name" "$tree" "$prefix") >"$cache/sources/$name.log" 2>&1
    status=$?
    set -e
    if ((status)); then
      echo "web libs: $name failed, see $cache/sources/$name.log" >&2
      tail -30 "$cache/sources/$name.log" >&2
      exit 1
    fi
    touch "$prefix/.built"
    rm -rf "$work"
    echo "web libs: $name built in $((SECONDS - start)) s" >&2
  fi
  prefixes+=("$prefix")
}

# The prefixes built so far, for CMake's find_package of the next one.
prefix_path() { local IFS=';'; echo "${prefixes[*]}"; }

cmake_lib() {  # SRC PREFIX [CMAKE ARGS...]
  local src=$1 prefix=$2
  shift 2
  emcmake cmake -S "$src" -B "$src/_web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$(prefix_path)" \
    -DCMAKE_FIND_ROOT_PATH="$(prefix_path)" -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build "$src/_web" -j "$jobs"
  cmake --install "$src/_web"
}

build_zlib() {
  emconfigure ./configure --static --prefix="$2"
  emmake make -j "$jobs" libz.a
  emmake make install
}
build_png() {
  cmake_lib "$1" "$2" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_ROOT="${prefixes[0]}"
}
build_freetype() {
  # Our zlib, not FreeType's own copy of it (the two would clash at the link).
  cmake_lib "$1" "$2" -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="${prefixes[0]}" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}
build_sdl2() {
  cmake_lib "$1" "$2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=ON -DSDL_PTHREADS=ON
}
build_webp() {
  cmake_lib "$1" "$2" -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
    -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
    -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF \
    -DWEBP_BUILD_WEBP_JS=OFF -DWEBP_ENABLE_SIMD=OFF
}
build_sdl2_image() {
  # PNG for the built-in pictures, WebP for the asset packages' sprites.
  cmake_lib "$1" "$2" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF \
    -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF \
    -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF \
    -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=ON -DSDL2IMAGE_XCF=OFF \
    -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DZLIB_ROOT="${prefixes[0]}"
}
build_sdl2_ttf() {
  cmake_lib "$1" "$2" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF
}
build_sdl2_mixer() {
  # The game plays WAV only.
  cmake_lib "$1" "$2" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_GME=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF \
    -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_WAVE=ON
}
build_sqlite3() {
  # The amalgamation is generated by the source tree's own tools (built for this machine),
  # then compiled alone with emcc.
  mkdir -p _host && (cd _host && ../configure --disable-tcl --disable-readline >/dev/null &&
    make -j "$jobs" sqlite3.c sqlite3.h >/dev/null)
  mkdir -p "$2/include" "$2/lib"
  emcc $CFLAGS -c _host/sqlite3.c -o _host/sqlite3.o -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_DQS=0 -DSQLITE_DEFAULT_MEMSTATUS=0
  emar rcs "$2/lib/libsqlite3.a" _host/sqlite3.o
  cp _host/sqlite3.h src/sqlite3ext.h "$2/include/" 2>/dev/null || cp _host/sqlite3.h "$2/include/"
}
build_zip() {
  cmake_lib "$1" "$2" -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_GNUTLS=OFF \
    -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_COMMONCRYPTO=OFF \
    -DENABLE_WINDOWS_CRYPTO=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_DOC=OFF -DZLIB_ROOT="${prefixes[0]}" \
    `# CMake misreads type sizes from a threaded wasm object: wasm32's own` \
    -DHAVE_SIZEOF_OFF_T=TRUE -DSIZEOF_OFF_T=8 -DHAVE_SIZEOF_SIZE_T=TRUE -DSIZEOF_SIZE_T=4
}
build_sodium() {
  [[ -x configure ]] || autoreconf -fi  # Debian's source generates it at build time
  emconfigure ./configure --host=wasm32-unknown-emscripten --prefix="$2" --disable-shared --enable-static --disable-asm \
    --disable-ssp --disable-debug
  emmake make -j "$jobs"
  emmake make install
}

build zlib zlib zlib1g-dev  # first: the others name it as prefixes[0]
build png libpng1.6 libpng-dev
build freetype freetype libfreetype-dev
build sdl2 libsdl2 libsdl2-dev
build webp libwebp libwebp-dev
build sdl2_image libsdl2-image libsdl2-image-dev
build sdl2_ttf libsdl2-ttf libsdl2-ttf-dev
build sdl2_mixer libsdl2-mixer libsdl2-mixer-dev
build sqlite3 sqlite3 libsqlite3-dev
build zip libzip libzip-dev
build sodium libsodium libsodium-dev

# One prefix for the web tree (the libraries are small; a copy keeps the cache read-only).
rm -rf "$dest/include" "$dest/lib"
mkdir -p "$dest/include" "$dest/lib"
for p in "${prefixes[@]}"; do
  cp -r "$p/include/." "$dest/include/"
  cp -r "$p/lib/." "$dest/lib/"
done
# Header-only parts from Debian's own packages (nlohmann-json3-dev, libcurl's header for the
# calls the browser's fetch answers, see engine/io/curl_api_web.cpp).
cp -r /usr/include/nlohmann "$dest/include/"
curl_h=$(dirname "$(find /usr/include -path '*/curl/curl.h' | head -1)")
cp -r "$curl_h" "$dest/include/curl"
echo "web libs: ready in $dest" >&2
