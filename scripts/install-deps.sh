#!/usr/bin/env bash
# Installs, from Debian 12's archive, what building and running (build),
# building the Debian package (package), building and testing (test) the
# program or measuring it beside a browser (bench) needs. Installing needs root, once; run as another user it checks
# that everything is there and says what is missing. Safe to run again.
# Recommended packages are not installed: what we rely on is named.
set -euo pipefail

build_packages=(
  cmake g++ make pkg-config
  libgtkmm-3.0-dev libwebkit2gtk-4.1-dev libjpeg62-turbo-dev libglib2.0-dev-bin
  # xmllint, with which glib-compile-resources strips the blanks from the
  # window description it compiles in (it only suggests it, and warns).
  libxml2-utils
  # The engine's web-process sandbox.
  bubblewrap xdg-dbus-proxy
  # What the program needs at run time that its libraries only recommend or
  # nobody asks for, so that apt leaves it out here: GdkPixbuf's SVG loader,
  # which the scalable icon needs above 128 px, and the certificate
  # authorities that the service's HTTPS connection is checked against.
  librsvg2-common ca-certificates
)
# dpkg-shlibdeps (dpkg-dev) and file work out the package's dependencies.
package_packages=(dpkg-dev file)
test_packages=(
  libgtest-dev libsoup-3.0-dev
  # The test display: X server, window manager, session bus, tray hosts.
  xvfb openbox dbus dbus-x11 trayer haskell-status-notifier-item-utils
  x11-utils xdotool openssl python3 procps
  # The benchmark's HTTP/2 front (nghttpx) for start-up over a network.
  nghttp2-proxy
  # The fault tests' mount namespaces and chroots: mount, unshare; each
  # test's own network: ip, which brings its loopback up.
  mount util-linux iproute2
  # What the windows show, read over the accessibility bus; the check of
  # the session's cookie store.
  at-spi2-core libatspi2.0-dev libsqlite3-dev
  # Wayland desktops with XWayland: weston on the test display, mutter
  # headless.
  weston mutter xwayland
  # Installation and packaging checks.
  desktop-file-utils appstream
  # The dictionary of the package's default language, which the package
  # recommends, for the spelling test.
  hunspell-en-us
  # The text of the PDF files the print test writes.
  poppler-utils
  # The style checks.
  clang-format clang-tidy git
)

# What the trading day's benchmark measures the program against: the page in
# an app-mode browser window.
bench_packages=(chromium)

case "${1:-}" in
  build) packages=("${build_packages[@]}") ;;
  package) packages=("${build_packages[@]}" "${package_packages[@]}") ;;
  test) packages=("${build_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
  bench) packages=("${build_packages[@]}" "${package_packages[@]}" "${test_packages[@]}"
    "${bench_packages[@]}") ;;
  *) echo "usage: $0 build|package|test|bench" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if ((${#missing[@]})) && [ "$(id -u)" -ne 0 ]; then
  echo "These packages are missing: ${missing[*]}" >&2
  echo "Install them once as root: sudo bash scripts/install-deps.sh $1" >&2
  exit 1
fi
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
