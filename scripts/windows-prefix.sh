#!/usr/bin/env bash
# Makes the prefix the Windows cross-build links against, and prints its path:
#   Qt 6.4.2 for Windows, from ../shared/toolchains/ beside the repository (or QV_TOOLCHAINS) when it is
#     there (its sha256 checked against SHA256SUMS), otherwise built from Debian's qt6-base source (an hour);
#   SQLite, libxml2 and libcurl (HTTP and HTTPS only, through Windows' own TLS, Schannel, and Windows'
#     certificate store), static, built with Debian's MinGW-w64 from Debian's source packages of the
#     very versions this machine has installed for Linux, so that both tools stand on the same code.
# Sources come only from Debian's archive, through apt-get source with this machine's own apt entries
# turned into deb-src entries in a private apt state: the machine's apt configuration is left as it is.
# The prefix is kept in ${XDG_CACHE_HOME:-~/.cache}/quorvela/ under a key of everything it is made
# from, and reused while it is complete.
#   scripts/windows-prefix.sh [--sem-qt-se-faltar]
# (progress on standard error, the prefix's path on standard output). With --sem-qt-se-faltar, a
# missing tarball leaves Qt out instead of building it: for a build of the tool alone.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
script="$root/scripts/windows-prefix.sh"
toolchains="${QV_TOOLCHAINS:-$root/../shared/toolchains}"
cache="${QV_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvela}"
jobs="${QV_JOBS:-$(nproc 2>/dev/null || echo 2)}"
mingw=x86_64-w64-mingw32
qt_name=qt-6.4.2-mingw-w64-x86_64
qt_source=qt6-base=6.4.2+dfsg-10
qt_source_sha256=4f14b89a9463a540fd84a6718b8519a2297119b454ef547721015a9e9019ae9e

say() { echo "windows-prefix: $*" >&2; }
fail() {
  say "$*"
  exit 1
}

for tool in "$mingw-gcc-posix" "$mingw-ar" cmake ninja make tclsh dpkg-source xz; do
  command -v "$tool" >/dev/null || fail "falta $tool (./build.sh windows instala o que falta)"
done
[ -f "/usr/$mingw/lib/libz.a" ] || fail "falta o zlib para MinGW (pacote libz-mingw-w64-dev)"

# The source package and version behind the machine's own development package of each library.
source_of() {
  local found
  found=$(dpkg-query -W -f='${db:Status-Status} ${source:Package}=${source:Version}' "$1" 2>/dev/null) ||
    fail "$1 não está instalado (scripts/install-deps.sh)"
  [ "${found%% *}" = installed ] || fail "$1 não está instalado (scripts/install-deps.sh)"
  echo "${found#* }"
}
sqlite_source=$(source_of libsqlite3-dev)
libxml2_source=$(source_of libxml2-dev)
curl_source=$(source_of libcurl4-openssl-dev)

qt_tarball="$toolchains/$qt_name.tar.xz"
if [ -f "$qt_tarball" ]; then
  qt_sha256=$(sha256sum <"$qt_tarball" | cut -d' ' -f1)
  expected=$(sed -n "s/^\([0-9a-f]\{64\}\) [ *]$qt_name\.tar\.xz\$/\1/p" "$toolchains/SHA256SUMS" 2>/dev/null || true)
  [ -n "$expected" ] || fail "$toolchains/SHA256SUMS não traz o sha256 de $qt_name.tar.xz"
  [ "$qt_sha256" = "$expected" ] || fail "$qt_tarball: sha256 $qt_sha256, esperado $expected"
  qt_from="tarball $qt_sha256"
elif [ "${1:-}" = --sem-qt-se-faltar ]; then
  qt_tarball=
  qt_from="none"
  say "$qt_name.tar.xz não está em $toolchains: o prefixo fica sem o Qt"
else
  qt_tarball=
  qt_from="source $qt_source $qt_source_sha256"
fi

# Everything the prefix is made from; a change to any of them makes a new prefix.
recipe="$(sha256sum <"$script" | cut -d' ' -f1)
$sqlite_source $libxml2_source $curl_source
$("$mingw-gcc-posix" -dumpfullversion) $(dpkg-query -W -f='${Version} ' mingw-w64-x86-64-dev libz-mingw-w64-dev)
qt $qt_from"
key=$(printf '%s\n' "$recipe" | sha256sum | cut -c1-16)
prefix="$cache/windows-prefix-$key"

if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi
mkdir -p "$cache"
exec 9>"$cache/.windows-prefix.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
started=$SECONDS

# Debian's source packages come from the same archive as its binaries: the machine's own entries, as
# deb-src, in an apt state of our own for this run only.
apt_src=()
fetch_sources() {
  if [ ${#apt_src[@]} -eq 0 ]; then
    mkdir -p "$work/apt/lists/partial"
    if ls /etc/apt/sources.list.d/*.sources >/dev/null 2>&1; then
      sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/*.sources >"$work/apt/src.sources"
      apt_src=(-o "Dir::Etc::sourcelist=$work/apt/src.sources")
    else
      grep -hE '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
        sed 's/^deb /deb-src /' >"$work/apt/src.list"
      apt_src=(-o "Dir::Etc::sourcelist=$work/apt/src.list")
    fi
    apt_src+=(-o Dir::Etc::sourceparts=- -o "Dir::State::Lists=$work/apt/lists" -o Dir::Cache::pkgcache=
      -o Dir::Cache::srcpkgcache= -o APT::Sandbox::User="$(id -un)")
    say "lendo os índices de código-fonte do Debian"
    apt-get update -q "${apt_src[@]}" >"$work/apt/update.log" 2>&1 || true # a list without sources may fail alone
  fi
  say "baixando o código-fonte do Debian: $*"
  (cd "$work" && apt-get source -q --download-only "${apt_src[@]}" "$@" >"$work/apt/source.log" 2>&1) || {
    cat "$work/apt/source.log" >&2
    fail "apt-get source $* falhou: o arquivo do Debian ainda tem essas versões? (apt-get upgrade)"
  }
}

# Unpacks a fetched source package with Debian's own patches applied; prints its folder.
unpack() {
  local name=${1%%=*} version=${1#*=}
  local dsc="$work/${name}_${version#*:}.dsc"
  dpkg-source --no-check -x "$dsc" "$work/$name" >/dev/null
  echo "$work/$name"
}

cat >"$work/mingw.cmake" <<TOOLCHAIN
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $mingw-gcc-posix)
set(CMAKE_CXX_COMPILER $mingw-g++-posix)
set(CMAKE_RC_COMPILER $mingw-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$mingw)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TOOLCHAIN

# Qt: the same configure line as the tarball's recipe, in a cache of its own, since it takes an hour.
qt_from_source() {
  local built="$cache/$qt_name-${qt_source#*=}"
  if [ ! -f "$built/.complete" ]; then
    say "AVISO: $toolchains/$qt_name.tar.xz não está aqui; compilando o Qt a partir do código-fonte do Debian" \
      "($qt_source). Isso leva cerca de uma hora em dois núcleos."
    fetch_sources "$qt_source"
    local orig="$work/qt6-base_${qt_source#*=}"
    orig="${orig%-*}.orig.tar.xz"
    [ "$(sha256sum <"$orig" | cut -d' ' -f1)" = "$qt_source_sha256" ] || fail "$orig: sha256 inesperado"
    tar -C "$work" -xf "$orig"
    local src="$work/qtbase-everywhere-src-6.4.2"
    # With OpenGL off, Qt 6.4.2's Windows plugin still names a dynamic-OpenGL class in isSoftwareGl().
    sed -i '2296s/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
      "$src/src/plugins/platforms/windows/qwindowswindow.cpp"
    rm -rf "$built"
    cmake -S "$src" -B "$work/qt-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/mingw.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$built" \
      -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
      -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
      -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF -DFEATURE_tabletevent=OFF \
      -DFEATURE_openssl=OFF -DINPUT_openssl=no \
      -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
      -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
      -DFEATURE_system_doubleconversion=OFF >"$work/qt-configure.log" 2>&1 ||
      { tail -40 "$work/qt-configure.log" >&2; fail "o Qt não se configurou"; }
    cmake --build "$work/qt-build" --parallel "$jobs" >&2
    cmake --install "$work/qt-build" >/dev/null
    rm -rf "$work/qt-build" "$src"
    touch "$built/.complete"
  fi
  cp -a "$built/." "$prefix/"
  rm -f "$prefix/.complete"
}

rm -rf "$prefix"
mkdir -p "$prefix"
if [ -n "$qt_tarball" ]; then
  say "Qt para Windows: $qt_tarball"
  tar -C "$prefix" --strip-components=1 -xJf "$qt_tarball"
elif [ "$qt_from" != none ]; then
  qt_from_source
fi

fetch_sources "$sqlite_source" "$libxml2_source" "$curl_source"

# SQLite: Debian's tree makes its one-file amalgamation with host tools (lemon, tclsh); that file is
# then compiled for Windows with Debian's own compile-time options, bar loading extensions.
say "SQLite ($sqlite_source)"
src=$(unpack "$sqlite_source")
mkdir -p "$work/sqlite-host"
(cd "$work/sqlite-host" && "$src/configure" --disable-tcl --disable-readline >/dev/null &&
  make -j"$jobs" sqlite3.c >/dev/null 2>"$work/sqlite-host/make.log") ||
  { tail -20 "$work/sqlite-host/make.log" >&2; fail "a amálgama do SQLite não se fez"; }
sqlite_flags=(-O2 -fno-strict-aliasing -DSQLITE_SECURE_DELETE -DSQLITE_ENABLE_COLUMN_METADATA
  -DSQLITE_ENABLE_FTS3 -DSQLITE_ENABLE_FTS3_PARENTHESIS -DSQLITE_ENABLE_RTREE=1 -DSQLITE_SOUNDEX=1
  -DSQLITE_ENABLE_UNLOCK_NOTIFY -DSQLITE_OMIT_LOOKASIDE=1 -DSQLITE_ENABLE_DBSTAT_VTAB
  -DSQLITE_ALLOW_ROWID_IN_VIEW -DSQLITE_ENABLE_UPDATE_DELETE_LIMIT=1 -DSQLITE_OMIT_LOAD_EXTENSION
  -DSQLITE_ENABLE_JSON1 -DSQLITE_LIKE_DOESNT_MATCH_BLOBS -DSQLITE_THREADSAFE=1
  -DSQLITE_ENABLE_FTS3_TOKENIZER=1 -DSQLITE_USE_URI=1 -DSQLITE_MAX_SCHEMA_RETRY=25
  -DSQLITE_ENABLE_PREUPDATE_HOOK -DSQLITE_ENABLE_SESSION -DSQLITE_ENABLE_STMTVTAB
  -DSQLITE_MAX_VARIABLE_NUMBER=250000)
"$mingw-gcc-posix" "${sqlite_flags[@]}" -c "$work/sqlite-host/sqlite3.c" -o "$work/sqlite-host/sqlite3.o"
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
"$mingw-ar" rcs "$prefix/lib/libsqlite3.a" "$work/sqlite-host/sqlite3.o"
cp "$work/sqlite-host/sqlite3.h" "$src/src/sqlite3ext.h" "$prefix/include/"
sqlite_version=${sqlite_source#*=}
cat >"$prefix/lib/pkgconfig/sqlite3.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: SQLite
Description: SQL database engine
Version: ${sqlite_version%%-*}
Libs: -L\${libdir} -lsqlite3
Cflags: -I\${includedir}
PC

# A CMake library of Debian's source, static, for Windows, into the prefix.
cmake_library() {
  local src=$1
  shift
  cmake -S "$src" -B "$src/build-windows" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/mingw.cmake" \
    -DCMAKE_FIND_ROOT_PATH="/usr/$mingw;$prefix" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$src/configure.log" 2>&1 ||
    { tail -40 "$src/configure.log" >&2; fail "$src não se configurou"; }
  cmake --build "$src/build-windows" --parallel "$jobs" >"$src/build.log" 2>&1 ||
    { tail -40 "$src/build.log" >&2; fail "$src não se compilou"; }
  cmake --install "$src/build-windows" >/dev/null
}

# libxml2: the parser and tree alone. The law pages reach it already as UTF-8, so no iconv.
say "libxml2 ($libxml2_source)"
src=$(unpack "$libxml2_source")
cmake_library "$src" -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_LZMA=OFF \
  -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_HTTP=OFF -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_MODULES=OFF \
  -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_TESTS=OFF -DLIBXML2_WITH_DOCB=OFF

# libcurl: HTTP and HTTPS alone, TLS by Schannel with Windows' certificate store (no CA file of its
# own), gzip by Debian's zlib for MinGW; no other library from anywhere.
say "libcurl ($curl_source)"
src=$(unpack "$curl_source")
cmake_library "$src" -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF -DPICKY_COMPILER=OFF \
  -DHTTP_ONLY=ON -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON \
  -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none \
  -DCURL_ZLIB=ON -DZLIB_USE_STATIC_LIBS=ON -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF \
  -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=OFF -DCURL_USE_LIBPSL=OFF \
  -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF -DCURL_USE_GSSAPI=OFF -DENABLE_UNIX_SOCKETS=OFF

rm -rf "$prefix/share/doc" "$prefix/share/man"
printf '%s\n' "$recipe" >"$prefix/.complete"
say "prefixo para Windows pronto em $((SECONDS - started)) s: $prefix"
echo "$prefix"
