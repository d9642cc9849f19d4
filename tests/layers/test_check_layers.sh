#!/usr/bin/env bash
# The layering check against small source trees: each case adds one file to a tree that keeps
# the layers and says whether the check must refuse it, and on which line.
#
#   test_check_layers.sh CHECK_SCRIPT QTWIDGETS_INCLUDE_DIR
set -uo pipefail
check=$1
qtw=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A tree that keeps the layers, with a window header two includes deep behind dialogs/ui/.
base=$work/base/src
mkdir -p "$base"/{bill,platform/widgets,platform/recordset,platform/db,forms/base,dialogs/ui}
echo '#include <QString>' >"$base/bill/logic.h"
echo '#include <QTableView>' >"$base/platform/widgets/grid.h"
echo '#include <QDialog>' >"$base/forms/base/window.h"
echo '#include "platform/recordset/record_set.h"' >"$base/forms/base/form.h"
echo '#include <QString>' >"$base/platform/recordset/record_set.h"
echo '#include "forms/base/form.h"' >"$base/dialogs/lookup.h"
echo '#include "forms/base/window.h"' >"$base/dialogs/ui/lookup_window.h"

# file below src | include line (the file's third line) | refused?
cases=(
    'bill/a.cpp|#include <QWidget>|yes'
    'bill/a.cpp|#include <QtWidgets/QLabel>|yes'
    'bill/a.cpp|#  include <QtWidgets>|yes'
    'bill/a.cpp|#include <qdialog.h>|yes'
    'bill/a.h|#include "platform/widgets/grid.h"|yes'
    'bill/a.cpp|#include "../platform/widgets/grid.h"|yes'
    'bill/a.cpp|#include "dialogs/ui/lookup_window.h"|yes'
    'bill/a.cpp|#include "dialogs/ui/not_written_yet.h"|yes'
    'bill/a.cpp|#include "bill/ui/not_written_yet.h"|yes'
    'bill/part/a.cpp|#include <QDialog>|yes'
    'bill/a.cpp|#include "dialogs/lookup.h"|no'
    'bill/a.cpp|#include <QString>|no'
    'bill/a.cpp|#include <qaction.h>|no'
    'bill/a.cpp|// #include <QWidget>|no'
    'bill/ui/a.cpp|#include <QWidget>|no'
    'platform/recordset/a.cpp|#include "bill/logic.h"|yes'
    'platform/recordset/a.cpp|#include "forms/base/form.h"|yes'
    'platform/recordset/a.h|#include <QHeaderView>|yes'
    'platform/recordset/a.cpp|#include <QVariant>|no'
    'platform/db/a.cpp|#include "bill/logic.h"|yes'
    'platform/db/a.cpp|#include "forms/base/form.h"|yes'
    'platform/db/a.cpp|#include "platform/recordset/record_set.h"|no'
    'platform/files/a.h|#include "bill/logic.h"|yes'
    'forms/base/a.cpp|#include "bill/logic.h"|yes'
    'forms/base/a.cpp|#include <QDialog>|no'
    'plugin/a.cpp|#include "bill/ui/window.h"|no'
    'dialogs/a.cpp|#include <QDialog>|yes'
    'dialogs/a.h|#include <QtWidgets/QTableView>|yes'
    'dialogs/a.cpp|#include "dialogs/ui/lookup_window.h"|yes'
    'dialogs/a.cpp|#include "ui/lookup_window.h"|yes'
    'dialogs/a.cpp|#include "forms/base/window.h"|yes'
    'dialogs/a.cpp|#include "platform/widgets/grid.h"|yes'
    'dialogs/a.cpp|#include "dialogs/ui/not_written_yet.h"|yes'
    'dialogs/a.cpp|#include "dialogs/lookup.h"|no'
    'dialogs/a.cpp|#include "platform/recordset/record_set.h"|no'
    'dialogs/ui/a.cpp|#include <QDialog>|no'
    'dialogs/a_dialog.cpp|#include <QLineEdit>|yes'
    'dialogs/ui/a.h|#include "platform/widgets/grid.h"|no'
)

failed=0
n=0
for c in "${cases[@]}"; do
    IFS='|' read -r file include refused <<<"$c"
    n=$((n + 1))
    tree=$work/case$n
    cp -r "$work/base" "$tree"
    mkdir -p "$(dirname "$tree/src/$file")"
    printf '// case %d\n\n%s\n' "$n" "$include" >"$tree/src/$file"
    out=$("$check" "$tree/src" "$qtw" 2>&1)
    rc=$?
    if [[ $refused == yes ]]; then
        if [[ $rc -ne 1 || $out != *"src/$file:3: "* ]]; then
            echo "FAIL: $file with '$include' should be refused at line 3 (exit $rc):"
            echo "$out" | sed 's/^/    /'
            failed=$((failed + 1))
        fi
    elif [[ $rc -ne 0 ]]; then
        echo "FAIL: $file with '$include' should pass (exit $rc):"
        echo "$out" | sed 's/^/    /'
        failed=$((failed + 1))
    fi
done

# A check that cannot see Qt Widgets' headers must not pass everything.
"$check" "$work/base/src" "$work/base/src" >/dev/null 2>&1
if [[ $? -ne 2 ]]; then
    echo "FAIL: a folder without QWidget accepted as Qt Widgets' include folder"
    failed=$((failed + 1))
fi

if ((failed)); then
    echo "$failed of $((n + 1)) cases failed"
    exit 1
fi
echo "$((n + 1)) cases passed"
