#!/usr/bin/env bash
# cmake --install into a fresh prefix puts the programs, the GDAL module, the
# launcher, the MIME type and every icon size where a desktop looks for them,
# and a file manager's MIME database then takes a grid for the type the
# launcher opens. The installed export finds its module, and without it says
# which file needs what.
set -euo pipefail
build=$1
fixtures=$(cd "$(dirname "$0")/../fixtures" && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail=0
need() { [ -e "$prefix/$1" ] || { echo "missing: $1"; fail=1; }; }
need bin/quillmere
need bin/quillmere-export
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
need "${libdir:-lib}/quillmere/quillmere-gdal.so"
need share/applications/quillmere.desktop
need share/mime/packages/quillmere.xml
for size in 16 22 24 32 48 64 128 256; do
  icon=share/icons/hicolor/${size}x${size}/apps/quillmere.png
  need "$icon"
  if [ -e "$prefix/$icon" ]; then
    # A PNG's width and height are the big-endian words at bytes 16 and 20.
    read -r width height < <(od -An -tu1 -j16 -N8 "$prefix/$icon" |
      awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
    [ "$width" = "$size" ] && [ "$height" = "$size" ] || { echo "$icon is ${width}x${height}"; fail=1; }
  fi
done
grep -qx 'MimeType=application/x-esri-ascii-grid;' "$prefix/share/applications/quillmere.desktop" ||
  { echo "the launcher does not open the grid type"; fail=1; }
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/quillmere.desktop" || fail=1
fi
if command -v xmllint >/dev/null; then
  xmllint --noout "$prefix/share/mime/packages/quillmere.xml" || fail=1
fi
# The header decides, not the extension alone.
if command -v update-mime-database >/dev/null; then
  [ -e "$prefix/share/mime/mime.cache" ] || update-mime-database "$prefix/share/mime"
  grep -q 'application/x-esri-ascii-grid' "$prefix/share/mime/globs2" ||
    { echo "the MIME database has no grid type"; fail=1; }
  grep -q 'application/x-esri-ascii-grid' "$prefix/share/mime/magic" ||
    { echo "the MIME database has no grid header"; fail=1; }
fi
# A NetCDF file through the installed module; without it, a message that names
# the file and the module and no crash.
export_cmd=("$prefix/bin/quillmere-export" "$fixtures/gdal/no-time.nc")
out=$("${export_cmd[@]}" 2>&1) || { echo "the installed export cannot read NetCDF: $out"; fail=1; }
grep -q '^H Range:' <<<"$out" || { echo "the installed export printed: $out"; fail=1; }
if [ -e "$prefix/${libdir:-lib}/quillmere/quillmere-gdal.so" ]; then
  rm "$prefix/${libdir:-lib}/quillmere/quillmere-gdal.so"
  status=0
  out=$("${export_cmd[@]}" 2>&1) || status=$?
  [ "$status" = 1 ] || { echo "without its module the export ended with status $status: $out"; fail=1; }
  grep -q 'no-time.nc: needs the GDAL module, which cannot be loaded: .*quillmere-gdal.so' <<<"$out" ||
    { echo "without its module the export said: $out"; fail=1; }
fi
[ "$fail" = 0 ] && echo "installed: 1 passed, 0 failed"
exit "$fail"
