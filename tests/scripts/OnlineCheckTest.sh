#!/usr/bin/env bash
# The online check's judgement over stand-in programs of its own (a game that writes the report
# its case asks for, a server that only says where it listens, a digest that agrees or not): a
# table of cases, each the words the check must print and its exit status.
#   OnlineCheckTest.sh SOURCE_DIR
set -euo pipefail
source_dir="$1"
fake="$(mktemp -d /tmp/fortara-online-check-test-XXXXXX)"
trap 'rm -rf "$fake"' EXIT
mkdir -p "$fake/proj.linux" "$fake/platform/gameserver" "$fake/tools/matchdigest"

# The game: its role from --online-coop, its report from the case in FAKE_CASE.
cat > "$fake/proj.linux/fortara" <<'GAME'
#!/usr/bin/env bash
report=""; role=""
while [ $# -gt 0 ]; do
  case "$1" in --match-report) report="$2" ;; --online-coop) role="$2" ;; esac
  shift
done
outcome=won; mine='["7/20"]'; theirs='["5/20"]'; ok=true; status=0
[ "$role" = guest ] && { mine='["5/20"]'; theirs='["7/20"]'; }
case "$FAKE_CASE:$role" in
  failure:host) ok=false; status=3 ;;
  outcome:guest) outcome=lost ;;
  mirror:guest) theirs='["6/20"]' ;;
esac
printf '{"ok": %s, "error": "a fake failure", "outcome": "%s", "stage": 1, "frames": 600, "eventsIn": 60,
  "simulatedSeconds": 20, "userId": 1, "record": "{}", "partnerLeft": false,
  "result": {"rows": [{"y": 100, "left": [], "right": ["00:10"]}, {"y": 80, "left": %s, "right": %s}]}}\n' \
  "$ok" "$outcome" "$mine" "$theirs" > "$report"
exit "$status"
GAME
cat > "$fake/platform/gameserver/fortara-gameserver" <<'SERVER'
#!/usr/bin/env bash
echo "listening on 127.0.0.1:9"
trap 'exit 0' TERM
while true; do sleep 0.1; done
SERVER
cat > "$fake/tools/matchdigest/fortara-matchdigest" <<'DIGEST'
#!/usr/bin/env bash
echo '{"sha1": "0"}'
[ "$FAKE_CASE" = digest ] && { echo "first difference: /tiles/3" >&2; exit 1; }
exit 0
DIGEST
chmod +x "$fake/proj.linux/fortara" "$fake/platform/gameserver/fortara-gameserver" "$fake/tools/matchdigest/fortara-matchdigest"

failures=0
cases=0
while IFS='|' read -r case status words; do
  cases=$((cases + 1))
  # (Its input is not the table's: a check that read it would skip the cases after it.)
  out="$(FAKE_CASE="$case" TMPDIR="$fake" "$source_dir/scripts/online-check" --build "$fake" --limit 30 2>&1 < /dev/null)" &&
    got=0 || got=$?
  if [ "$got" -ne "$status" ] || ! grep -qF -- "$words" <<< "$out"; then
    echo "case $case: status $got (want $status), output:" >&2
    echo "$out" >&2
    failures=$((failures + 1))
  fi
done <<'CASES'
pass|0|online-check: passed: stage 1 won on both
failure|1|the host failed (status 3): a fake failure
outcome|1|the outcomes differ: host won, guest lost
digest|1|first difference: /tiles/3
mirror|1|not each other's mirror image in the rows at y 80
CASES
[ "$cases" -eq 5 ] || { echo "ran $cases of the 5 cases" >&2; failures=$((failures + 1)); }
[ "$failures" -eq 0 ]
