# What scripts/run and scripts/test share: finding the project, installing what is missing, and building.
# shellcheck shell=bash
set -euo pipefail

project_dir=$(realpath "$(dirname "${BASH_SOURCE[0]}")/..")
readonly project_dir

# Lets the presets, and other checkouts, reuse each other's compiled framework.
export CCACHE_BASEDIR=$project_dir CCACHE_NOHASHDIR=1

readonly build_packages=(
    ca-certificates ccache cmake debian-archive-keyring dpkg-dev g++ git ninja-build pkg-config xz-utils
    libasound2-dev libcurl4-gnutls-dev libfontconfig-dev libfreetype-dev libgl-dev libgtk-3-dev libjpeg-dev libpng-dev
    libwebkit2gtk-4.1-dev libx11-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev zlib1g-dev
    libbenchmark-dev libgmock-dev libgtest-dev libxsimd-dev
    alsa-utils # its spoken recordings are the voice that is played and tested with
    zenity     # the dialog in which presets are chosen for import
    xdg-utils  # opens the presets' folder, the plug-in's folder and the hub's links
)

# shellcheck disable=SC2034
readonly test_packages=(
    clang-22 clang-format-22 clang-tidy-22 libclang-rt-22-dev llvm-22
    ardour chromium
    imagemagick openbox x11-utils xauth xdotool xvfb
)

say() { printf '==> %s\n' "$*" >&2; }

fail() {
    printf 'error: %s\n' "$*" >&2
    exit 1
}

as_root() {
    if ((EUID == 0)); then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        fail "this needs root, and sudo is not installed: $*"
    fi
}

update_package_lists() { as_root apt-get update -qq >&2 || fail "could not update the package lists"; }

install_packages() {
    command -v apt-get >/dev/null || fail "these scripts are for Debian; the README tells how to build elsewhere"
    local package missing=()
    for package in "$@"; do
        [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    say "Installing ${missing[*]}"
    update_package_lists
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" \
        >/dev/null || fail "could not install: ${missing[*]}"
}

install_page_packages() {
    command -v npm >/dev/null || install_packages nodejs npm
    [[ $project_dir/node_modules/.package-lock.json -nt $project_dir/package-lock.json ]] && return 0
    say "Installing the page's fonts and tools"
    npm ci --prefix "$project_dir" --no-audit --no-fund --loglevel=error >&2 || fail "'npm ci' failed"
}

install_build_tools() {
    install_packages "${build_packages[@]}" "$@"
    install_page_packages
    # The framework is fetched from the archive that apt's lists name.
    # shellcheck disable=SC2016
    [[ -d $project_dir/build || -n $(apt-get indextargets --format '$(REPO_URI)') ]] || update_package_lists
}

# As many compilers as there are cores, and memory for them: one framework file can take 1.5 GiB.
build_jobs() {
    awk -v cores="$(nproc)" '/^MemAvailable/ { n = int($2 / 1572864); print (n < 1 ? 1 : n < cores ? n : cores) }' \
        /proc/meminfo
}

# Usage: build PRESET [TARGET...]
build() {
    local preset=$1
    shift
    local folder=$project_dir/build/$preset
    if [[ ! -f $folder/build.ninja ]]; then
        say "Configuring the $preset build (about a minute, once)"
        cmake -S "$project_dir" --preset "$preset" --log-level=WARNING >&2 || fail "could not configure the $preset build"
    fi
    # With nothing to do this prints nothing, so the words of the program that runs next stand alone.
    cmake --build "$folder" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(build_jobs)}" --target "${@:-all}" |
        sed -u '/Re-checking globbed\|no work to do/d' >&2 || fail "the $preset build failed"
}
