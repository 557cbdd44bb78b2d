#!/usr/bin/env bash
# Installs, builds, and starts the program on a copy of the sample suite folder.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh
home="${TARVELO_HOME:-$HOME/tarvelo-sample}"
mkdir -p "$home"
cp -rn examples/suite/. "$home"/
# The sample help file is compiled by the build from examples/help.
if [ -f build/suite/tarvelo.chm ]; then cp -n build/suite/tarvelo.chm "$home"/; fi
# The report designer's help file, from examples/help/designer, needs no copy:
# the build puts it beside the program (build/app), where the designer looks.
echo "suite folder: $home"
TARVELO_HOME="$home" exec build/app/deformacao
