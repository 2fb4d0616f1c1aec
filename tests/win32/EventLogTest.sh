#!/usr/bin/env bash
# vorlix-cli.exe's entries in the Application event log, as far as Wine shows them: Wine's
# ReportEventW writes each string of an entry to its debug channel eventlog (as a trace for
# information, a warning for a warning, an error for an error), which WINEDEBUG=+eventlog
# turns on. Each finished record gives one entry with the message table's six strings in order
# (command, result, record id, serial text, report file, its SHA-256); --no-syslog gives none.
#
#   EventLogTest.sh VORLIX_CLI_EXE WORK
#
# VORLIX_CLI_EXE has the simulated DAVLUX.dll beside it; WORK is a folder for the reports. Runs
# in the caller's Wine prefix.
set -uo pipefail
cli=$1 work=$2
rm -rf "$work"
mkdir -p "$work"

faults=0
shown=""
# A fault, and with a step's first one what the program printed, less Wine's event log lines.
fault() {
  echo "FAULT ($step): $*"
  faults=$((faults + 1))
  if [ "$shown" != "$step" ]; then
    shown=$step
    echo "  its stdout:"
    sed 's/^/    /' "$work/out" 2>/dev/null
    echo "  its stderr:"
    grep -av ':eventlog:' "$work/err" 2>/dev/null | sed 's/^/    /'
  fi
}

# The program's stderr as "LEVEL STRING" lines, one per string of each entry it made.
entries() {
  grep -a ':eventlog:ReportEventW ' "$work/err" | tr -d '\r' |
    sed -E 's/^[0-9a-f]+:([a-z]+):eventlog:ReportEventW L"(.*)"$/\1 \2/'
}

run() {
  WINEDEBUG=-all,+eventlog wine "$cli" "$@" </dev/null >"$work/out" 2>"$work/err"
}

# The entries with each record id (a UUID of version 4) as "UUID".
entries_any_id() {
  entries | sed -E 's/^([a-z]+) [0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/\1 UUID/'
}

# The strings Wine shows of a report's entry: a Windows path with each backslash doubled; the
# record id is the report's, "UUID" (any) for a run without a report file.
expected_entry() {
  local level=$1 command=$2 result=$3 serial=$4 report=$5
  local recordId=UUID windowsPath=- sha=-
  if [ -n "$report" ]; then
    recordId=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["record_id"])' "$report")
    windowsPath=$(winepath -w "$report" 2>/dev/null | sed 's/\\/\\\\/g')
    sha=$(sha256sum "$report" | cut -d' ' -f1)
  fi
  printf "$level %s\n" "$command" "$result" "$recordId" "$serial" "$windowsPath" "$sha"
}

step="an erase with a report"
run erase --report "$(winepath -w "$work/erase.json" 2>/dev/null)" || fault "exit $?"
[ "$(entries)" = "$(expected_entry trace erase erased 5A17-0C93-21E4-7B08 "$work/erase.json")" ] ||
  fault "the entry [$(entries)]"

step="a failed erase without a report"
VORLIX_SIM_WRITE_STATUS=31 run erase
status=$?
[ "$status" -eq 1 ] || fault "exit $status, not 1"
[ "$(entries_any_id)" = "$(expected_entry err erase failed 5A17-0C93-21E4-7B08 "")" ] ||
  fault "the entry [$(entries)]"

step="a batch of two units"
mkdir -p "$work/reports"
VORLIX_SIM_SEQUENCE=1111222233334444,AAAABBBBCCCCDDDD \
  run erase --repeat --wait 1 --report "$(winepath -w "$work/reports" 2>/dev/null)\\" || fault "exit $?"
expected=""
for serial in 1111-2222-3333-4444 AAAA-BBBB-CCCC-DDDD; do
  report=$(ls "$work/reports/$serial"_erase_*.json 2>/dev/null | head -n 1)
  [ -n "$report" ] || fault "no report of $serial"
  expected+="$(expected_entry trace erase erased "$serial" "$report")"$'\n'
done
[ "$(entries)" = "${expected%$'\n'}" ] || fault "the entries [$(entries)], not [$expected]"

step="--no-syslog"
run erase --no-syslog --report "$(winepath -w "$work/quiet.json" 2>/dev/null)" || fault "exit $?"
[ -f "$work/quiet.json" ] || fault "no report"
[ -z "$(entries)" ] || fault "an entry [$(entries)]"

if [ "$faults" -ne 0 ]; then
  echo "$faults faults"
  exit 1
fi
echo "vorlix-cli.exe makes one event log entry per finished record, none with --no-syslog"
