#!/usr/bin/env bash
# Installs what building, running and testing need, from Debian's packages.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  build-essential cmake ninja-build pkg-config \
  qt6-base-dev qt6-base-dev-tools libqt6printsupport6 libgl-dev qt6-translations-l10n \
  libxlsxwriter-dev zlib1g-dev libmspack-dev libbenchmark-dev fp-utils \
  fonts-liberation fonts-dejavu-core fontconfig \
  xvfb xauth poppler-utils python3-reportlab python3-openpyxl \
  clang libclang-rt-14-dev >/dev/null
