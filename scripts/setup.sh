# Shared set-up for ./test and ./play: make sure the build packages are there.
# Installs what is missing with apt-get when run as root; otherwise names it and stops.

# clang and its runtimes build the fuzz targets (build/fuzz); chromium renders
# the screenshot test's HTML page.
QUELMIRE_PACKAGES=(cmake ninja-build g++ libgtest-dev libbenchmark-dev libncurses-dev tmux clang libclang-rt-14-dev chromium)

quelmire_missing_packages() {
  local pkg missing=()
  for pkg in "${QUELMIRE_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  echo "${missing[@]:-}"
}

quelmire_setup() {
  local missing
  missing=$(quelmire_missing_packages)
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Quelmire needs these packages: $missing" >&2
    echo "Install them with: sudo apt-get install $missing" >&2
    exit 1
  fi
  echo "Installing: $missing"
  apt-get update
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
}
