#!/usr/bin/env bash
# A screenshot of the Windows preview window, for looking at it: preview_show.exe under wine
# on a virtual X display, in a wine desktop so that the window has its frame.
#
#   tests/windows/preview_screenshot.sh SOURCE RESULT OUT.png [RG1 RG2]
#
# Needs the windows build (preview_show), Xvfb, xwd and ImageMagick; xdotool only for ZOOM.
# DISPLAY_NUMBER (default 92) picks the X display. ZOOM="X Y STEPS" turns the wheel STEPS
# notches at screen pixel X,Y before the shot. The wine prefix is a separate one,
# build/windows/wine-look, where the Japanese IPA fonts stand in for the Windows UI font, so
# that the title bar shows Japanese too.
set -euo pipefail
cd "$(dirname "$0")/../.."
[ $# -ge 3 ] || { echo "usage: $0 SOURCE RESULT OUT.png [RG1 RG2]" >&2; exit 2; }
source=$(readlink -f "$1") result=$(readlink -f "$2") out=$3
rg1=${4:-1} rg2=${5:-1}
show=$PWD/build/windows/tests/windows/preview_show.exe
[ -f "$show" ] || { echo "$0: build preview_show first (windows preset)" >&2; exit 1; }

export WINEPREFIX=$PWD/build/windows/wine-look WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=:${DISPLAY_NUMBER:-92}
wine=/usr/lib/wine/wine64
winpath() { local p=${1//\//\\}; echo "Z:$p"; }

Xvfb "$DISPLAY" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true; kill $xvfb 2>/dev/null || true' EXIT
sleep 1
if [ ! -f "$WINEPREFIX/.fonts-set" ]; then
  "$wine" cmd.exe /c exit >/dev/null 2>&1 || true
  for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "MS UI Gothic"; do
    "$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d IPAPGothic \
      /f >/dev/null 2>&1
  done
  # The font of the title bar's buttons, which wine's own package leaves out of a prefix.
  cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  /usr/lib/wine/wineserver -w
  touch "$WINEPREFIX/.fonts-set"
fi
"$wine" explorer /desktop=preview,1280x1024 "$show" "$(winpath "$source")" "$(winpath "$result")" \
  "$rg1" "$rg2" >/dev/null 2>&1 &
sleep "${WAIT:-10}"
if [ -n "${ZOOM:-}" ]; then
  read -r x y steps <<<"$ZOOM"
  xdotool mousemove "$x" "$y"
  for _ in $(seq "$steps"); do xdotool click 4; sleep 0.2; done
  sleep 2
fi
xwd -root | convert xwd:- "$out"
echo "$out"
