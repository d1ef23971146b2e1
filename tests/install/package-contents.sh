#!/usr/bin/env bash
# The Debian package holds what `cmake --install` installs, under /usr, with
# the program stripped, and depends on Debian 12 packages that this machine
# (a Debian 12 one) satisfies: the libraries the program links, and what no
# linker sees: the two helpers of the engine's sandbox, the SVG loader for
# the scalable icon and the certificate authorities.
#   package-contents.sh PACKAGE_FILE BUILD_DIR NAME VERSION EXECUTABLE
set -euo pipefail
package=$1 build=$2 name=$3 version=$4 executable=$5

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
field() { dpkg-deb --field "$package" "$1"; }

[ "$(field Package)" = "$name" ] || fail "Package is '$(field Package)', not $name"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
  fail "Architecture is '$(field Architecture)', not this machine's"

depends=$(field Depends)
echo "Depends: $depends"
IFS=',' read -ra clauses <<<"$depends"
names=()
# Each dependency, with its version bound, is met by what is installed here.
for clause in "${clauses[@]}"; do
  clause=${clause# }
  dependency=${clause%% *}
  names+=("$dependency")
  installed=$(dpkg-query -W -f='${Status} ${Version}' "$dependency" 2>/dev/null || true)
  if [[ $installed != "install ok installed "* ]]; then
    fail "$dependency is not a package installed on this machine"
  elif [[ $clause =~ \((.+)\ (.+)\) ]] &&
    ! dpkg --compare-versions "${installed##* }" "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"; then
    fail "$clause is not met by $dependency ${installed##* }"
  fi
done
for needed in libc6 libstdc++6 libgtkmm-3.0-1v5 libwebkit2gtk-4.1-0 libjpeg62-turbo libx11-6 \
  bubblewrap xdg-dbus-proxy librsvg2-common ca-certificates; do
  [[ " ${names[*]} " == *" $needed "* ]] || fail "Depends lacks $needed"
done

# The dictionary of the package's language, for the pages' spell checking.
[[ ", $(field Recommends), " == *", hunspell-en-us, "* ]] ||
  fail "Recommends lacks hunspell-en-us: '$(field Recommends)'"

# The same files as an installation under /usr.
root=$(mktemp -d -t zolvat-package-XXXXXX)
trap 'rm -rf "$root"' EXIT
cmake --install "$build" --prefix "$root/usr" >/dev/null
expected=$(cd "$root" && find . -type f | sort)
packaged=$(dpkg-deb --contents "$package" | awk '$1 !~ /^d/ { print $6 }' | sort)
[ "$packaged" = "$expected" ] ||
  fail "the package's files differ from an installation: $(diff <(echo "$expected") <(echo "$packaged") || true)"

mkdir "$root/unpacked"
dpkg-deb --extract "$package" "$root/unpacked"
file -b "$root/unpacked/usr/bin/$executable" | grep -q ", stripped" ||
  fail "usr/bin/$executable is not stripped: $(file -b "$root/unpacked/usr/bin/$executable")"

if ((failures)); then
  echo "$failures check(s) failed for $package" >&2
  exit 1
fi
echo "$package: files, dependencies and fields as expected"
