#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need.
set -euo pipefail
packages=(
  cmake ninja-build g++ clang python3
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libcairo2-dev libfreetype-dev libfontconfig-dev fonts-liberation2
  libgsf-1-dev libffi-dev python3-olefile zlib1g-dev libpng-dev
  binutils pkg-config
  libwmf-bin fonts-urw-base35
  python3-ezdxf librecad-data
  hp2xx plotutils pstoedit
  qt6-base-dev xvfb xauth
)
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${packages[@]}"
