# Shared by the scripts of this folder: missing Debian packages, parallel jobs and phase timing.
# Sourced, not run.

# JOBS: parallel build and test jobs; the number of cores unless set.
JOBS=${JOBS:-$(nproc)}
if ! [[ "$JOBS" =~ ^[1-9][0-9]*$ ]]; then
  echo "JOBS must be a positive number (it is '$JOBS')" >&2
  exit 2
fi

# kwpf_install_packages <package...>: installs those that are not installed yet.
kwpf_install_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" = 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
}

# kwpf_phase <name> <command...>: runs one phase and keeps its time for kwpf_phase_report.
KWPF_PHASES=()
kwpf_phase() {
  local name=$1 start rc=0
  shift
  echo "=== $name"
  start=$(date +%s)
  "$@" || rc=$?
  KWPF_PHASES+=("$name|$(( $(date +%s) - start ))")
  return $rc
}

# kwpf_phase_report [file]: the time of each phase so far, and the total; also into the file.
kwpf_phase_report() {
  local entry total=0 report=""
  for entry in "${KWPF_PHASES[@]}"; do
    report+=$(printf '%-44s %6s s' "${entry%|*}" "${entry##*|}")$'\n'
    total=$(( total + ${entry##*|} ))
  done
  report+=$(printf '%-44s %6s s' "total (JOBS=$JOBS)" "$total")$'\n'
  printf '%s' "$report"
  if [ -n "${1:-}" ]; then
    mkdir -p "$(dirname "$1")"
    printf '%s' "$report" > "$1"
  fi
}
