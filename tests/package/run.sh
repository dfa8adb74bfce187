#!/usr/bin/env bash
# Installs the Debian package as a user would, with `apt-get install ./helixor_*.deb`, on a fresh
# Debian 12 base system (a debootstrap chroot with nothing but the base packages), and checks
# that both programs work there: helixor-cli --version, a reverse complement from standard input,
# its manual page, and the desktop program's main window under Xvfb.
#
# Usage (as root): tests/package/run.sh [path/to/helixor_VERSION_amd64.deb]
#   Without a path it builds the package first (scripts/package.sh).
#
# The base system is made once and kept as a tarball in $FRESH_CACHE (default
# /var/tmp/fresh-debian, the cache ../shared/tools/fresh-machine-check uses too); downloaded
# packages are kept beside it. Where no chroot can be made (inside a container or a chroot that
# forbids mounts or debootstrap), the package is installed on the running system instead and
# the same checks run there; the first line of the result says which of the two ran.
set -euo pipefail
cd "$(dirname "$0")/../.."

log() { echo "package test: $*" >&2; }
fail() {
    log "FAIL: $*"
    echo "0 passed, 1 failed"
    exit 1
}

[ "$(id -u)" = 0 ] || fail "needs root (debootstrap, chroot and apt-get)"

deb=${1:-}
if [ -z "$deb" ]; then
    deb=$(bash scripts/package.sh | tail -n 1)
fi
[ -f "$deb" ] || fail "no package at '$deb'"
deb=$(readlink -f "$deb")
case $(basename "$deb") in
    helixor_*_amd64.deb) ;;
    *) fail "'$deb' is not named helixor_VERSION_amd64.deb" ;;
esac

# The metadata as the desktop and the software centre read it.
bash scripts/setup.sh appstream desktop-file-utils shared-mime-info
desktop-file-validate resources/helixor.desktop || fail "desktop-file-validate resources/helixor.desktop"
appstreamcli validate --no-net resources/org.helixor.Helixor.metainfo.xml >/dev/null ||
    { appstreamcli validate --no-net resources/org.helixor.Helixor.metainfo.xml >&2; fail "appstreamcli validate"; }
mime=$(mktemp -d)
mkdir "$mime/packages"
cp resources/helixor-mime.xml "$mime/packages/helixor.xml"
update-mime-database "$mime" >"$mime/log" 2>&1 && grep -qxF 'text/x-fastq:*.fastq' <(cut -d: -f2- "$mime/globs2") &&
    grep -qxF 'text/x-fasta:*.fa' <(cut -d: -f2- "$mime/globs2") ||
    { cat "$mime/log" >&2; rm -rf "$mime"; fail "update-mime-database does not take resources/helixor-mime.xml"; }
rm -rf "$mime"
log "desktop entry, AppStream entry and MIME types valid"

# The checks, run inside the fresh system (or on this one): $1 is the package file.
checks=$(
    cat <<'CHECKS'
set -eu
export DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8
say() { echo "package test: $*" >&2; }
bad() { say "FAIL: $*"; exit 1; }
apt-get update -qq >/tmp/helixor-apt.log 2>&1 || { tail -n 20 /tmp/helixor-apt.log >&2; bad "apt-get update"; }
apt-get install -y -qq "$1" man-db bash-completion xvfb xauth xdotool >>/tmp/helixor-apt.log 2>&1 ||
    { tail -n 20 /tmp/helixor-apt.log >&2; bad "apt-get install of the package"; }
say "installed $(dpkg-query -W -f='${Package} ${Version}' helixor)"

version=$(helixor-cli --version) || bad "helixor-cli --version failed"
case $version in "helixor-cli "[0-9]*) ;; *) bad "helixor-cli --version printed '$version'" ;; esac
got=$(printf '>s1 test\nAACGTTGG\n' | helixor-cli revcomp) || bad "helixor-cli revcomp failed"
[ "$got" = "$(printf '>s1 test\nCCAACGTT')" ] || bad "helixor-cli revcomp printed '$got'"
say "helixor-cli runs: $version, revcomp gives the reverse complement"

page=$(man -w helixor-cli) || bad "man -w helixor-cli finds no page"
man -P cat helixor-cli 2>/dev/null | grep -q "revcomp" || bad "man helixor-cli does not show the page"
man -w helixor >/dev/null || bad "man -w helixor finds no page"
for f in /usr/share/applications/helixor.desktop /usr/share/bash-completion/completions/helixor-cli \
    /usr/share/metainfo/org.helixor.Helixor.metainfo.xml /usr/share/doc/helixor/copyright \
    /usr/share/icons/hicolor/scalable/apps/helixor.svg /usr/share/mime/packages/helixor.xml; do
    [ -f "$f" ] || bad "$f is not installed"
done
say "manual pages found ($page), desktop files in place"

# Completion as bash offers it: the words after "helixor-cli ... CURRENT" for a few lines.
complete_words() {
    bash -c '. /usr/share/bash-completion/bash_completion
. /usr/share/bash-completion/completions/helixor-cli
COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
_helixor_cli; printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | tr "\n" " "' helixor-cli "$@"
}
while IFS='|' read -r line expected; do
    # shellcheck disable=SC2086
    got=$(complete_words helixor-cli $line "")
    [ "$got" = "$expected" ] || bad "completion of 'helixor-cli $line' gave '$got', not '$expected'"
done <<'COMPLETIONS'
|clean-dna clean-protein complement convert digest features find invert-case lower orfs primer restrict revcomp reverse t2u translate u2t upper view 
translate --frame|-1 -2 -3 1 2 3 6 all 
view --display|double single translation 
find --format|bed tsv 
features --format|bed fasta gff3 protein 
revcomp -O|embl fasta genbank 
COMPLETIONS
[ "$(complete_words helixor-cli find --b)" = "--both-strands " ] || bad "completion of find's options"
say "bash completion offers the commands and option values"

work=$(mktemp -d)
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
app=""
trap 'kill $app $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export DISPLAY=":$display" XDG_RUNTIME_DIR="$work"
# A loaded machine can take many seconds to bring the server up; wait for it rather than
# starting the program against a display that is not there yet.
up=""
for i in $(seq 300); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && { up=1; break; }
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.2
done
[ -n "$up" ] || { cat "$work/xvfb.log" >&2; bad "Xvfb did not start on :$display"; }
helixor >"$work/helixor.log" 2>&1 &
app=$!
# The splash screen carries the same title for two seconds; the main window is the other one.
main=""
for i in $(seq 300); do
    kill -0 "$app" 2>/dev/null || { cat "$work/helixor.log" >&2; bad "helixor ended before its main window appeared"; }
    for w in $(xdotool search --onlyvisible --name '^Helixor$' 2>/dev/null); do
        size=$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: //p')
        [ "$size" != "201x384" ] && { main=$w; break; }
    done
    [ -n "$main" ] && break
    sleep 0.1
done
[ -n "$main" ] || { cat "$work/helixor.log" >&2; bad "no main window titled Helixor within 30 seconds"; }
say "helixor's main window appeared ($size)"
kill "$app"
wait "$app" 2>/dev/null || true
app=""
CHECKS
)

cache=${FRESH_CACHE:-/var/tmp/fresh-debian}
base=$cache/bookworm-minbase.tar
root=""
cleanup() {
    if [ -n "$root" ]; then
        umount -l "$root/var/cache/apt/archives" "$root/proc" "$root/dev/pts" "$root/dev" 2>/dev/null || true
        rm -rf --one-file-system "$root"
    fi
}
trap cleanup EXIT

# Makes the fresh root in $root; fails (status 1) where this system cannot.
make_root() {
    mkdir -p "$cache" || return 1
    if [ ! -f "$base" ]; then
        bash scripts/setup.sh debootstrap || return 1
        local b
        b=$(mktemp -d "$cache/base.XXXX")
        log "creating the Debian 12 base system once (about a minute)"
        if ! debootstrap --variant=minbase bookworm "$b" http://deb.debian.org/debian \
            >"$cache/debootstrap.log" 2>&1; then
            log "debootstrap failed (log: $cache/debootstrap.log)"
            rm -rf --one-file-system "$b"
            return 1
        fi
        tar -C "$b" -cf "$base.part" . && mv "$base.part" "$base"
        rm -rf --one-file-system "$b"
    fi
    root=$(mktemp -d "$cache/root.XXXX")
    tar -C "$root" -xf "$base" || return 1
    cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
    mount -t proc proc "$root/proc" || return 1
    mount --bind /dev "$root/dev" || return 1
    mount --bind /dev/pts "$root/dev/pts" 2>/dev/null || true
    # Downloaded packages are kept between runs; without the mount they are fetched again.
    mkdir -p "$cache/apt-archives/partial"
    mount --bind "$cache/apt-archives" "$root/var/cache/apt/archives" 2>/dev/null || true
    mkdir -p "$root/tmp/helixor-package"
    cp "$deb" "$root/tmp/helixor-package/"
    printf '%s\n' "$checks" >"$root/tmp/helixor-package/checks.sh"
}

start=$(date +%s)
if make_root; then
    log "installing $(basename "$deb") in a fresh Debian 12 root ($root)"
    timeout 1500 chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
        bash /tmp/helixor-package/checks.sh "/tmp/helixor-package/$(basename "$deb")" ||
        fail "in the fresh Debian 12 root"
    where="a fresh Debian 12 root"
else
    log "no fresh root can be made here; installing $(basename "$deb") on this system instead"
    cleanup
    root=""
    bash -c "$checks" checks "$deb" || fail "on this system"
    where="this system (no nested root could be made)"
fi
log "passed on $where in $(($(date +%s) - start)) s"
echo "1 passed, 0 failed"
