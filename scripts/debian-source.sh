# shellcheck shell=bash
# Fetching Debian source packages, for the scripts that build a library from Debian's own
# sources with another toolchain (scripts/build-windows, scripts/build-web). Sourced, not run:
#   source scripts/debian-source.sh
#   ensure_debian_sources libsdl2
#   version=$(debian_source_version libsdl2)
#   tree=$(fetch_debian_source libsdl2 "$version" DIR)
# Messages carry the name of the script that sourced this file.

debian_source_sudo=""
if [ "$(id -u)" -ne 0 ]; then
    debian_source_sudo="sudo"
fi

debian_source_fail() {
    echo "$(basename "$0"): $*" >&2
    exit 1
}

# The deb-src lines that mirror the machine's Debian deb entries (one-line format), read from
# one-line .list files and deb822 .sources files alike.
debian_src_lines() {
    local files=()
    [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
    for f in /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] && [ "$(basename "$f")" != vornex-deb-src.list ] && files+=("$f")
    done
    if [ ${#files[@]} -gt 0 ]; then
        awk '$1 == "deb" && /debian/ { $1 = "deb-src"; print }' "${files[@]}"
    fi
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        # One deb-src line per URI and suite of every enabled paragraph with type deb.
        awk '
            function flush(   i, j, nu, ns, u, s, opt) {
                if (types ~ /(^| )deb( |$)/ && enabled != "no" && uris ~ /debian/) {
                    opt = (signed ~ /^\// ? "[signed-by=" signed "] " : "")
                    nu = split(uris, u, " "); ns = split(suites, s, " ")
                    for (i = 1; i <= nu; i++)
                        for (j = 1; j <= ns; j++)
                            print "deb-src " opt u[i] " " s[j] " " comps
                }
                types = uris = suites = comps = signed = enabled = ""
            }
            /^#/ { next }
            /^[ \t]*$/ { flush(); next }
            /^[ \t]/ { next }
            {
                field = tolower($1); sub(/:$/, "", field)
                value = $0; sub(/^[^:]*:[ \t]*/, "", value); sub(/[ \t]+$/, "", value)
                if (field == "types") types = value
                else if (field == "uris") uris = value
                else if (field == "suites") suites = value
                else if (field == "components") comps = value
                else if (field == "signed-by") signed = value
                else if (field == "enabled") enabled = tolower(value)
            }
            END { flush() }
        ' "$f"
    done
}

# True when apt knows source package $1 (awk reads all of apt's output: grep -q would stop it
# with a broken pipe).
debian_source_known() {
    apt-cache showsrc "$1" 2>/dev/null |
        awk -v p="$1" '$0 == "Package: " p { found = 1 } END { exit !found }'
}

# The packages among $@ that apt knows no source package for, one a line.
debian_sources_unknown() {
    local p
    for p in "$@"; do
        debian_source_known "$p" || echo "$p"
    done
}

# ensure_debian_sources PACKAGE...: apt-get source needs a deb-src entry for the suites the
# machine installs from; adds one when apt knows no source package of one of PACKAGEs.
ensure_debian_sources() {
    [ -z "$(debian_sources_unknown "$@")" ] && return 0
    local list=/etc/apt/sources.list.d/vornex-deb-src.list
    local lines
    lines=$(debian_src_lines | sort -u)
    [ -n "$lines" ] || debian_source_fail "no Debian deb entry in /etc/apt to mirror as deb-src"
    echo "$(basename "$0"): adding $list"
    {
        echo "# Debian source packages (scripts/build-windows and scripts/build-web build"
        echo "# libraries from them)."
        echo "$lines"
    } | $debian_source_sudo tee "$list" >/dev/null
    $debian_source_sudo apt-get update -q
    local unknown
    unknown=$(debian_sources_unknown "$@")
    [ -z "$unknown" ] || debian_source_fail "apt knows no source package ${unknown//$'\n'/, }"
}

# debian_source_version PACKAGE: the newest version of source package PACKAGE apt offers.
debian_source_version() {
    apt-cache showsrc "$1" | awk '/^Version:/ { print $2 }' | sort -V | tail -n 1
}

# fetch_debian_source PACKAGE VERSION DIR: unpacks that source package (Debian's patches
# applied) into DIR (made if missing) and prints the path of its source tree.
fetch_debian_source() {
    local package=$1 version=$2 dir=$3
    mkdir -p "$dir"
    # As root, apt fetches into the folder itself rather than as its own unprivileged user.
    local as_root=()
    [ "$(id -u)" -eq 0 ] && as_root=(-o APT::Sandbox::User=root)
    if ! (cd "$dir" && apt-get source -q "${as_root[@]}" "$package=$version" >/dev/null 2>&1); then
        # A mirror may lack a file of the version that another suite carries: ask each suite.
        local release fetched=0
        # shellcheck disable=SC2016  # $(RELEASE) is apt's field, not the shell's
        for release in $(apt-get indextargets --format '$(RELEASE)' 'Identifier: Sources' |
            sort -u); do
            rm -rf "$dir" && mkdir -p "$dir"
            if (cd "$dir" && apt-get source -q "${as_root[@]}" "$package/$release" \
                >/dev/null 2>&1) && [ -f "$dir/${package}_${version#*:}.dsc" ]; then
                fetched=1
                break
            fi
        done
        [ $fetched -eq 1 ] || debian_source_fail "apt-get source $package=$version failed"
    fi
    local tree
    tree=$(find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    [ -n "$tree" ] || debian_source_fail "apt-get source $package gave no source tree"
    echo "$tree"
}
