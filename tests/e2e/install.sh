# The install is a Linux program's: binary, assets, desktop entry, icons and AppStream
# metadata where the desktop looks for them; the installed game finds its assets from any
# working directory; the .deb holds the same files, and (as root) installs a game that runs.
source "$(dirname "$0")/lib.bash"
BUILD=${HOPSPIRE_BUILD:?the build folder}
cd "$WORK"
unset HOPSPIRE_ASSETS
cmake --install "$BUILD" --prefix "$WORK/p" >install.log 2>&1 || fail "cmake --install: $(tail -5 install.log)"
(cd p && find . -type f | sort) > installed.txt
for f in bin/hopspire share/hopspire/catalog.json share/applications/io.hopspire.Hopspire.desktop \
         share/metainfo/io.hopspire.Hopspire.metainfo.xml share/icons/hicolor/scalable/apps/hopspire.svg \
         share/icons/hicolor/48x48/apps/hopspire.png share/icons/hicolor/256x256/apps/hopspire.png; do
  [[ -f p/$f ]] || fail "the install has no $f"
done
python3 - p/share/icons/hicolor <<'PY' || fail "an icon PNG is not of its folder's size"
import pathlib, struct, sys
for png in pathlib.Path(sys.argv[1]).glob("*x*/apps/hopspire.png"):
    w, h = struct.unpack(">II", png.read_bytes()[16:24])
    want = png.parent.parent.name
    if f"{w}x{h}" != want:
        sys.exit(f"{png}: {w}x{h}, not {want}")
PY
desktop-file-validate p/share/applications/io.hopspire.Hopspire.desktop || fail "the desktop entry is not valid"
exec_line=$(grep '^Exec=' p/share/applications/io.hopspire.Hopspire.desktop)
[[ -x p/bin/${exec_line#Exec=} ]] || fail "the desktop entry starts ${exec_line#Exec=}, which is not installed"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net p/share/metainfo/io.hopspire.Hopspire.metainfo.xml || fail "the AppStream metadata is not valid"
fi

# From anywhere, without HOPSPIRE_ASSETS: the binary looks beside itself.
mkdir elsewhere
(cd elsewhere && "$WORK/p/bin/hopspire" --headless --frames 60 --data-dir "$WORK/data" --state "$WORK/state.json") \
  || fail "the installed game exited $? when started from another folder"
grep -q '"frame": 59' state.json || fail "the installed game did not run its frames"

# The package: the same files under /usr.
cpack -G DEB -B "$WORK/pkg" --config "$BUILD/CPackConfig.cmake" >cpack.log 2>&1 || fail "cpack: $(tail -5 cpack.log)"
deb=$(ls pkg/*.deb)
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\/usr/, ".", $6); print $6 }' | sort > packaged.txt
diff installed.txt packaged.txt >/dev/null || fail "the package differs from the install: $(diff installed.txt packaged.txt | head -5)"
dpkg-deb -f "$deb" Depends | grep -q 'libsdl2' || fail "the package does not depend on the libraries: $(dpkg-deb -f "$deb" Depends)"
if [[ $(id -u) -ne 0 ]]; then
  echo "install: ok (not root: the package was not installed)"
  exit 0
fi
# One package install at a time on this machine; dpkg's own lock may be held by apt for a while.
exec 9>/tmp/hopspire-package-test.lock
flock 9
for try in $(seq 60); do
  dpkg -i "$deb" >dpkg.log 2>&1 && break
  grep -q 'lock' dpkg.log || fail "dpkg -i: $(tail -5 dpkg.log)"
  sleep 5
done
trap 'dpkg -r hopspire >/dev/null 2>&1; rm -rf "$WORK"' EXIT
(cd elsewhere && hopspire --headless --frames 60 --data-dir "$WORK/deb-data" --state "$WORK/deb.json") \
  || fail "the packaged game exited $?"
grep -q '"frame": 59' deb.json || fail "the packaged game did not run its frames"
[[ $(command -v hopspire) == /usr/bin/hopspire ]] || fail "the package put hopspire at $(command -v hopspire)"
echo "install: ok"
