#!/usr/bin/env bash
# Installs what is missing, builds every plug-in format in Release, installs
# them into the user's plug-in folders, renders a demo phrase through the
# installed VST3 and takes a picture of its front panel.
#
#   ./setup.sh             everything above
#   ./setup.sh --packages  only install the Debian packages the project needs
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)

packages=(
    build-essential cmake ninja-build pkg-config python3 patch
    juce-modules-source fst-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang clang-format libclang-rt-14-dev valgrind
    xvfb xauth lilv-utils lv2-dev sordi
    libx11-dev libxtst-dev python3-fonttools fonts-liberation fonts-lato fonts-dejavu-core
    libjack-jackd2-dev jackd2
)

install_packages() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

install_packages
[ "${1:-}" = "--packages" ] && exit 0

build="$here/build/release"
cmake -G Ninja -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKIV_BUILD_TESTS=OFF -DKIV_BUILD_BENCH=OFF
cmake --build "$build"

artefacts="$build/processor/KivSorvikV2_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$HOME/.vst"
rm -rf "$HOME/.vst3/KIV-SORVIK-V2.vst3" "$HOME/.lv2/KIV-SORVIK-V2.lv2"
cp -r "$artefacts/VST3/KIV-SORVIK-V2.vst3" "$HOME/.vst3/"
cp -r "$artefacts/LV2/KIV-SORVIK-V2.lv2" "$HOME/.lv2/"
[ -f "$artefacts/VST/KIV-SORVIK-V2.so" ] && cp "$artefacts/VST/KIV-SORVIK-V2.so" "$HOME/.vst/"
echo "Installed into $HOME/.vst3, $HOME/.lv2 and $HOME/.vst"

# The demo phrase with the first sound of each of the factory bank's categories.
demo="$here/build/KIV-Sorvik-V2-demo.wav"
python3 "$here/tools/render_bank_demo.py" "$build/tools/kiv-host" "$HOME/.vst3/KIV-SORVIK-V2.vst3" "$demo"
echo "Demo of one factory sound from each category written to $demo"

# The front panel as the installed VST3 opens it, at the user's scale.
panel="$here/build/KIV-Sorvik-V2-panel.png"
"$here/tests/support/run-on-own-display.sh" --screen 2048x2048x24 \
    "$build/tools/kiv-host" editor "$HOME/.vst3/KIV-SORVIK-V2.vst3" --out "$panel" --reopen 0 >/dev/null
echo "Picture of the front panel written to $panel"
