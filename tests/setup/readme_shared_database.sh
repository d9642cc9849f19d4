#!/usr/bin/env bash
# Follows the README's section "A shared database for several clerks" as a shop's administrator
# would, on the test run's Firebird server (loopback): its shell blocks are read from the README
# itself and run in order, except those marked "test: skip" (they set up a machine: packages,
# system files, services), and the block marked "test: per clerk" runs once for each of two
# clerks' host folders. Then each clerk's window saves a bill from its own host folder, and both
# bills are on the one database, each with its clerk's user id.
#
#   readme_shared_database.sh SOURCE_DIR BINARY_DIR
set -euo pipefail
src=$1
bin=$2
run_file=$bin/test-firebird-server.txt
if [[ ! -f $run_file ]]; then
  echo "no test server: $run_file is missing (the fixture firebird_server_start writes it)" >&2
  exit 1
fi
port=$(sed -n 's/^port=//p' "$run_file")
server_folder=$(sed -n 's/^folder=//p' "$run_file")

work=$(mktemp -d)
database=$server_folder/data/readme-$$.fdb
trap 'rm -rf "$work"; rm -f "$database"' EXIT
export HOME=$work/home
mkdir -p "$HOME"
export PATH=$bin/apps/admin:$PATH
unset ISC_USER ISC_PASSWORD

# What the skipped blocks would have made on a shop's server.
(umask 077; sed -n 's/^password=//p' "$run_file" >"$HOME/sysdba.pw")
export SHOP_DB=127.0.0.1/$port:$database
clerk_password='Clerks pw 5!'

# The section's shell blocks, each with the test mark before it.
blocks=$work/blocks
mkdir -p "$blocks"
awk -v dir="$blocks" '
  /^## / { in_section = ($0 == "## A shared database for several clerks"); next }
  !in_section { next }
  /^<!-- test: / { mark = $0; next }
  /^```sh$/ { in_block = 1; n++; kind = mark ~ /skip/ ? "skip" : mark ~ /per clerk/ ? "clerk" : "run";
              mark = ""; printf "%s\n", kind > (dir "/" n ".kind"); printf "" > (dir "/" n ".sh"); next }
  in_block && /^```/ { in_block = 0; next }
  in_block { print > (dir "/" n ".sh") }
' "$src/README.md"
count=$(find "$blocks" -name '*.kind' | wc -l)
if ((count < 6)); then
  echo "the README section has $count shell blocks; the steps are not where this test looks" >&2
  exit 1
fi

# Two clerks' machines: host folders as the ERP leaves them, before the administrator's steps.
clerks=(A001 A002)
for id in "${clerks[@]}"; do
  "$src/scripts/make-demo-files" "$work/host-$id" "$bin/apps/admin/tovra-admin" >/dev/null
done

for ((i = 1; i <= count; i++)); do
  kind=$(cat "$blocks/$i.kind")
  case $kind in
  skip)
    echo "step $i: skipped: $(head -n 1 "$blocks/$i.sh")"
    ;;
  run)
    echo "step $i:"
    sed 's/^/  $ /' "$blocks/$i.sh"
    bash -euo pipefail "$blocks/$i.sh" <<<"$clerk_password"
    ;;
  clerk)
    for id in "${clerks[@]}"; do
      echo "step $i for clerk $id:"
      { echo "HOST_FOLDER=$work/host-$id; CLERK_ID=$id"; tail -n +2 "$blocks/$i.sh"; } >"$blocks/$i-$id.sh"
      sed 's/^/  $ /' "$blocks/$i-$id.sh"
      bash -euo pipefail "$blocks/$i-$id.sh"
    done
    ;;
  esac
done

# Each clerk's window saves a bill from its own host folder; both are on the one database, each
# under its own number and with its own clerk.
clerk=$bin/tests/setup/readme_clerk
declare -A bill=()
for id in "${clerks[@]}"; do
  mode=$(stat -c %a "$work/host-$id/dbconnections.ini")
  if [[ $mode != 600 ]]; then
    echo "host-$id/dbconnections.ini is $mode, not 600" >&2
    exit 1
  fi
  saved=$("$clerk" "$work/host-$id" save)
  echo "clerk $id: $saved"
  bill[$id]=${saved#saved }
done
listed=$("$clerk" "$work/host-A001" list)
for id in "${clerks[@]}"; do
  if ! grep -qx "${bill[$id]} $id" <<<"$listed"; then
    echo "bill ${bill[$id]} of clerk $id is not on the shared database as $id's:" >&2
    echo "$listed" >&2
    exit 1
  fi
done
if [[ ${bill[A001]} == "${bill[A002]}" ]]; then
  echo "both clerks got the bill number ${bill[A001]}" >&2
  exit 1
fi
grep -h "tovra.config: database $SHOP_DB (server) as user TOVRA" "$work"/host-*/Tovra.log >/dev/null || {
  echo "the host folders' logs do not name the shared database" >&2
  exit 1
}
echo "the README's steps give two clerks one database"
