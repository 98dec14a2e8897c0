#!/usr/bin/env bash
# Installs what building, running and testing Tintwise needs on Debian, and nothing
# that is already there. Safe to run again: it only acts on what is missing.
#
#   tools/setup.sh              what `make run` and `make test` need
#   tools/setup.sh clang        ... and clang with its sanitizer runtimes (COMPILER=clang)
#   tools/setup.sh format       ... and clang-format (make format, make format-check)
#   tools/setup.sh fuzz         ... and clang with libFuzzer (make fuzz, tools/fuzz.sh)
#   tools/setup.sh web          ... and emscripten and chromium (make web, make web-test)
#   tools/setup.sh package      ... and the Debian packaging and checking tools (make package)
#   tools/setup.sh clickhouse   ... and Debian's ClickHouse server, for the analytics database tests
#                               (TINTWISE_CLICKHOUSE_SERVER=/usr/sbin/clickhouse-server make test)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libsqlite3-dev sqlite3 nlohmann-json3-dev libicu-dev libzip-dev libcurl4-openssl-dev libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcairo2-dev librsvg2-dev libwebp-dev libxml2-dev libpng-dev fonts-comfortaa libfreetype-dev
  xvfb xauth x11-utils openbox python3 locales help2man unicode-cldr-core
)
for extra in "$@"; do
  case $extra in
    # clang builds against the same libstdc++ and Debian libraries as g++; libclang-rt-dev has
    # its address, undefined and thread sanitizer runtimes.
    clang) packages+=(clang libclang-rt-dev) ;;
    format) packages+=(clang-format) ;;
    # libFuzzer ships in the same runtime package; only the fuzz targets need it.
    fuzz) packages+=(clang libclang-rt-dev) ;;
    # make web: Debian's emscripten (with the node modules its optimiser loads), the tools that
    # unpack and build the libraries' Debian source packages, and chromium for the browser test.
    web) packages+=(emscripten node-acorn dpkg-dev tcl autoconf automake libtool chromium) ;;
    # CPack's .deb takes its dependencies from dpkg-shlibdeps (dpkg-dev), which needs `file`;
    # the other three check the package, its desktop entry and its metadata.
    package) packages+=(dpkg-dev file lintian desktop-file-utils appstream) ;;
    # The tests start servers of their own from its binary (a temporary folder, a free port) and
    # need no service of the package running.
    clickhouse) packages+=(clickhouse-server) ;;
    *) echo "setup: unknown extra '$extra' (known: clang, format, fuzz, web, package, clickhouse)" >&2; exit 2 ;;
  esac
done
# Node may come from elsewhere than Debian (its npm then conflicts with Debian's): only ask apt
# for it when there is none.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  # Two set-up steps started at once (a build beside the tests) wait for each other's apt.
  wait_lock=(-o DPkg::Lock::Timeout=600)
  "${sudo[@]}" apt-get "${wait_lock[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get "${wait_lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi

# The content pipeline's npm packages, pinned by the committed lock file.
if [[ -f content/package-lock.json ]]; then
  stamp=content/node_modules/.package-lock.json
  if [[ ! -f $stamp || content/package-lock.json -nt $stamp ]]; then
    echo "setup: npm ci in content/"
    (cd content && npm ci --no-audit --no-fund --loglevel=error)
  fi
fi
