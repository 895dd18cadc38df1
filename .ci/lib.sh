# Helpers shared by the CI scripts.

# Installs the Debian packages among "$@" that are not installed yet.
need_packages() {
  local missing=()
  for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    if [ -z "${VANTELLE_APT_UPDATED:-}" ]; then
      apt-get update
      export VANTELLE_APT_UPDATED=1
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}
