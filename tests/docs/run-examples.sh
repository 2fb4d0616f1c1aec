#!/usr/bin/env bash
# Runs the shell examples of the project's pages on the simulated device, so that no page
# drifts from the program:
#
#   run-examples.sh CLI_PROGRAM SIM_LIBRARY_DIR PAGE...
#
# A fenced ```sh block just after a line <!-- runs-on-simulator --> is run line by line with
# bash, in a fresh folder of its own, with CLI_PROGRAM on PATH as vorlix-cli, the simulated
# library first on LD_LIBRARY_PATH and the simulated EEPROM in that folder (VORLIX_SIM_IMAGE).
# Each line runs in a shell of its own (a setting goes on its line), for at most a minute, and
# must exit 0, or N where it ends with a comment "# exit N". Every ```sh block
# that names vorlix-cli is marked: <!-- runs-on-simulator --> or <!-- not-run: why -->, so
# that a new example cannot be left out by accident.
set -uo pipefail
cli="$(realpath "$1")" sim="$(realpath "$2")"
shift 2

bin="$(mktemp -d)"
trap 'rm -rf "$bin"' EXIT
ln -s "$cli" "$bin/vorlix-cli"

passed=0 failed=0 blocks=0
fail() {
  echo "FAILED: $*"
  failed=$((failed + 1))
}

# Runs one block's lines ($2...) from page:line $1 in a fresh folder.
run_block() {
  local where="$1" work status expected line
  shift
  work="$(mktemp -d)"
  blocks=$((blocks + 1))
  for line in "$@"; do
    [[ "$line" =~ ^[[:space:]]*(#.*)?$ ]] && continue
    expected=0
    [[ "$line" =~ \#[[:space:]]*exit[[:space:]]+([0-9]+) ]] && expected="${BASH_REMATCH[1]}"
    (cd "$work" && env PATH="$bin:$PATH" LD_LIBRARY_PATH="$sim${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
       VORLIX_SIM_IMAGE="$work/eeprom.bin" timeout 60 bash -o pipefail -c "$line" </dev/null >"$work/.out" 2>&1)
    status=$?
    if [ "$status" -eq "$expected" ]; then
      passed=$((passed + 1))
    else
      fail "$where: \`$line\` exited $status, not $expected:"
      sed 's/^/    /' "$work/.out"
    fi
  done
  rm -rf "$work"
}

for page in "$@"; do
  marker="" lines=() inside=no start=0 number=0
  while IFS= read -r text || [ -n "$text" ]; do
    number=$((number + 1))
    if [ "$inside" = yes ]; then
      if [[ "$text" =~ ^\`\`\` ]]; then
        inside=no
        if [ "$marker" = run ]; then
          run_block "$page:$start" "${lines[@]}"
        elif [ -z "$marker" ] && printf '%s\n' "${lines[@]}" | grep -q 'vorlix-cli'; then
          fail "$page:$start: a sh block that names vorlix-cli has neither <!-- runs-on-simulator --> nor <!-- not-run: why -->"
        fi
        marker=""
      else
        lines+=("$text")
      fi
      continue
    fi
    if [[ "$text" =~ ^\`\`\`sh[[:space:]]*$ ]]; then
      inside=yes lines=() start=$number
    elif [[ "$text" == "<!-- runs-on-simulator -->" ]]; then
      marker=run
    elif [[ "$text" =~ ^\<\!--\ not-run:\ .+--\>$ ]]; then
      marker=skip
    elif [ -n "$text" ]; then
      marker=""
    fi
  done <"$page"
done

if [ "$blocks" -eq 0 ]; then
  fail "no block marked <!-- runs-on-simulator --> in $*"
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
