#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the application need, only when missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  librtaudio-dev librtmidi-dev libjack-jackd2-dev
  libgtk-3-dev libcairo2-dev libharfbuzz-dev libfreetype-dev libstb-dev libxtst-dev
  fonts-roboto-unhinted fonts-jetbrains-mono
  xvfb xauth xdotool jackd2 jack-capture sox aubio-tools
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# jackd2 asks about real-time priority; answer it up front.
echo "jackd2 jackd/tweak_rt_limits boolean false" | $sudo debconf-set-selections
$sudo apt-get update -qq
# RtAudio, RtMidi and the JACK headers go in one command so apt does not swap them out.
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
