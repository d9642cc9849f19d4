#!/bin/sh
# Creates a scratch database, runs schema, demo seed and a small large seed,
# and prints the row count of every table. For people; CI tests through the
# C++ database layer.
#
#   db/check.sh [PRODUCTS BILLS LINES MONTH_BILLS MONTH]
#   defaults:    2000     1000  10000 200         the current month
#
# Runs on the embedded engine (as root, or with FIREBIRD_LOCK set to a
# folder of your own). Set KEEP=1 to keep the database and print its path.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
isql=${ISQL:-isql-fb}
products=${1:-2000}
bills=${2:-1000}
lines=${3:-10000}
month_bills=${4:-200}
month=${5:-$(date +%Y/%m)}

case $month in
  [0-9][0-9][0-9][0-9]/[0-1][0-9]) ;;
  *) echo "MONTH must be YYYY/MM, got '$month'" >&2; exit 2 ;;
esac
for n in "$products" "$bills" "$lines" "$month_bills"; do
  case $n in ''|*[!0-9]*) echo "counts must be whole numbers, got '$n'" >&2; exit 2 ;; esac
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tovra-db-check.XXXXXX")
cleanup() { [ "${KEEP:-0}" = 1 ] || rm -rf "$work"; }
trap cleanup EXIT
db=$work/check.fdb

run() {  # run(label, sql file): one isql session on the scratch database
  start=$(date +%s.%N)
  "$isql" -q -bail -ch UTF8 -user SYSDBA "$db" -i "$2"
  end=$(date +%s.%N)
  awk -v l="$1" -v s="$start" -v e="$end" 'BEGIN { printf "%-12s %6.1f s\n", l, e - s }'
}

echo "CREATE DATABASE '$db' DEFAULT CHARACTER SET BIG_5;" > "$work/create.sql"
"$isql" -q -bail -ch UTF8 -user SYSDBA -i "$work/create.sql"

run schema "$here/schema.sql"
run seed_demo "$here/seed_demo.sql"
run receiving "$here/demo_receiving.sql"

# isql cannot bind parameters: turn the block's input parameters into
# variables holding the values (the C++ caller binds them positionally).
sed -e '0,/^EXECUTE BLOCK ($/s//EXECUTE BLOCK/' \
    -e '/^  PRODUCTS INTEGER = ?,$/d' -e '/^  BILLS INTEGER = ?,$/d' \
    -e '/^  LINES INTEGER = ?,$/d' -e '/^  MONTH_BILLS INTEGER = ?,$/d' \
    -e '/^  BILL_MONTH VARCHAR(7) = ?)$/d' \
    -e "0,/^AS\$/s|^AS\$|AS\\
  DECLARE PRODUCTS INTEGER = $products;\\
  DECLARE BILLS INTEGER = $bills;\\
  DECLARE LINES INTEGER = $lines;\\
  DECLARE MONTH_BILLS INTEGER = $month_bills;\\
  DECLARE BILL_MONTH VARCHAR(7) = '$month';|" \
    "$here/seed_large.sql" > "$work/seed_large.sql"
if grep -q '= ?' "$work/seed_large.sql"; then
  echo "seed_large.sql: parameter list not in the expected form" >&2; exit 1
fi
run seed_large "$work/seed_large.sql"

cat > "$work/counts.sql" <<'SQL'
SET LIST OFF;
SET HEADING OFF;
SET TERM ^ ;
EXECUTE BLOCK RETURNS (TABLE_NAME VARCHAR(31), ROW_COUNT_ BIGINT) AS
BEGIN
  FOR SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS
      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL
      ORDER BY RDB$RELATION_NAME INTO :TABLE_NAME DO
  BEGIN
    EXECUTE STATEMENT 'SELECT COUNT(*) FROM ' || TABLE_NAME INTO :ROW_COUNT_;
    SUSPEND;
  END
END^
SET TERM ; ^
SQL
"$isql" -q -ch UTF8 -user SYSDBA "$db" -i "$work/counts.sql" | sed '/^$/d'

# The engine limits BIG_5 text by characters; the module counts Big5 bytes.
# List any stored value longer in bytes than its column is declared.
cat > "$work/bytes.sql" <<'SQL'
SET LIST OFF;
SET HEADING OFF;
SET TERM ^ ;
EXECUTE BLOCK RETURNS (TOO_LONG VARCHAR(200)) AS
  DECLARE T VARCHAR(31);
  DECLARE C VARCHAR(31);
  DECLARE N INTEGER;
  DECLARE CNT BIGINT;
  DECLARE COND VARCHAR(8000);
BEGIN
  -- One scan per table; the columns are named only where a value is too long.
  FOR SELECT TRIM(r.RDB$RELATION_NAME),
        LIST('OCTET_LENGTH(' || TRIM(rf.RDB$FIELD_NAME) || ') > ' || f.RDB$CHARACTER_LENGTH, ' OR ')
      FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE
      JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME
      WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 AND f.RDB$FIELD_TYPE = 37
      GROUP BY 1
      INTO :T, :COND
  DO
  BEGIN
    EXECUTE STATEMENT 'SELECT COUNT(*) FROM ' || T || ' WHERE ' || COND INTO :CNT;
    IF (CNT > 0) THEN
      FOR SELECT TRIM(rf.RDB$FIELD_NAME), f.RDB$CHARACTER_LENGTH
          FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE
          WHERE rf.RDB$RELATION_NAME = :T AND f.RDB$FIELD_TYPE = 37
          INTO :C, :N
      DO
      BEGIN
        EXECUTE STATEMENT 'SELECT COUNT(*) FROM ' || T || ' WHERE OCTET_LENGTH(' || C || ') > ' || N INTO :CNT;
        IF (CNT > 0) THEN
        BEGIN
          TOO_LONG = T || '.' || C || ' (' || N || ' bytes): ' || CNT || ' rows';
          SUSPEND;
        END
      END
  END
END^
SET TERM ; ^
SQL
long=$("$isql" -q -ch UTF8 -user SYSDBA "$db" -i "$work/bytes.sql" | sed '/^ *$/d')
if [ -n "$long" ]; then
  echo "values longer than their columns, in Big5 bytes:"; echo "$long"; status=1
else
  echo "all text values fit their columns in Big5 bytes"; status=0
fi

if [ "${KEEP:-0}" = 1 ]; then echo "database kept: $db"; fi
exit $status
