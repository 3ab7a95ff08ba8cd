#!/usr/bin/env bash
# Generates the notification tone, app/assets/audios/notification.mp3: a short
# two-tone chime (B5 then G5, each with its octave for a bell-like colour and a
# quick decay). The mp3 is committed; run this again only to change the sound.
# Needs sox with mp3 support (Debian: sox libsox-fmt-mp3); -R keeps the output
# byte-for-byte the same from run to run.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="${1:-$root/app/assets/audios/notification.mp3}"

command -v sox >/dev/null || { echo "gen_notification_tone: sox is not installed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

rate=44100
# One struck note: fundamental plus a quieter octave, a 5 ms attack and a long fade-out.
note() {
  local file=$1 freq=$2 length=$3
  sox -R -n -r "$rate" -c 1 -b 16 "$work/$file" \
    synth "$length" sine "$freq" synth "$length" sine mix "$(awk -v f="$freq" 'BEGIN { print f * 2 }')" \
    fade q 0.005 "$length" "$(awk -v l="$length" 'BEGIN { print l - 0.01 }')" \
    vol 0.45
}

note high.wav 987.77 0.32
note low.wav 783.99 0.55

mkdir -p "$(dirname "$out")"
# The second note starts as the first fades; -3 dB of headroom against clipping.
sox -R "$work/high.wav" "$work/low.wav" -r "$rate" -c 1 -C 96 "$out" splice -q 0.30,0.02 gain -n -3
echo "wrote $out ($(stat -c %s "$out") bytes)"
