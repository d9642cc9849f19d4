#!/usr/bin/env bash
# Fails when a layer includes a header it must not. The build already hides headers a target
# does not link; this catches the links themselves going the wrong way, and Qt Widgets, which
# every target could reach through Qt.
#
#   check_layers.sh SRC_DIR QTWIDGETS_INCLUDE_DIR
#
# A "widget header" is a Qt Widgets header, a header of platform/widgets or bill/ui, or any
# header of ours that includes a widget header, however deep: a window header of dialogs/ or
# of the base form is one because of what it includes.
set -uo pipefail

if [[ $# -ne 2 || ! -d $1 || ! -d $2 ]]; then
    echo "usage: $0 SRC_DIR QTWIDGETS_INCLUDE_DIR" >&2
    exit 2
fi
src=$(cd "$1" && pwd)
qtw=$(cd "$2" && pwd)
shown=${src##*/}  # files are named from the source folder: src/bill/bill_form.cpp

# The headers that belong to Qt Widgets alone. A few lower-case names in QtWidgets only forward
# to QtGui (qaction.h, qundostack.h): they are Gui, not Widgets.
declare -A qt_widgets=() qt_other=()
for f in "$qtw"/../QtGui/* "$qtw"/../QtCore/*; do
    [[ -e $f ]] && qt_other[${f##*/}]=1
done
for f in "$qtw"/*; do
    name=${f##*/}
    [[ -z ${qt_other[$name]:-} ]] && qt_widgets[$name]=1
done
if [[ -z ${qt_widgets[QWidget]:-} ]]; then
    echo "check_layers: $qtw holds no QWidget header; is it Qt's QtWidgets include folder?" >&2
    exit 2
fi

is_qt_widgets() {  # an <...> include
    local t=$1
    [[ $t == QtWidgets || $t == QtWidgets/* || -n ${qt_widgets[$t]:-} ]]
}

# Every #include of every file: the file (below src), line, kind (< or "), target as written, and
# the target below src when it names one of our files, else empty.
files=() lines=() kinds=() targets=() resolved=()
include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]+)[>"]'
while IFS= read -r hit; do
    path=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    text=${rest#*:}
    [[ $text =~ $include_re ]] || continue
    kind=${BASH_REMATCH[1]}
    target=${BASH_REMATCH[2]}
    rel=${path#"$src"/}
    res=""
    if [[ -f $src/$target ]]; then
        res=$target
    elif [[ $kind == '"' ]]; then
        if [[ -f $(dirname "$path")/$target ]]; then
            res=$(realpath -m --relative-to="$src" "$(dirname "$path")/$target")
            [[ $res == ../* ]] && res=""
        fi
    fi
    files+=("$rel") lines+=("$line") kinds+=("$kind") targets+=("$target") resolved+=("$res")
done < <(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' \
              '^[[:space:]]*#[[:space:]]*include' "$src" | LC_ALL=C sort -t: -k1,1 -k2,2n)

# Our widget headers, each with why it is one: the chain of includes down to Qt Widgets.
declare -A widget_why=()
for i in "${!files[@]}"; do
    f=${files[i]}
    case $f in
    platform/widgets/*.h | bill/ui/*.h) widget_why[$f]="$f (a header of ${f%/*})" ;;
    esac
done
for i in "${!files[@]}"; do
    f=${files[i]}
    [[ $f == *.h || $f == *.hpp ]] || continue
    if [[ ${kinds[i]} == '<' ]] && is_qt_widgets "${targets[i]}" && [[ -z ${widget_why[$f]:-} ]]; then
        widget_why[$f]="$f -> <${targets[i]}>"
    fi
done
changed=1
while ((changed)); do
    changed=0
    for i in "${!files[@]}"; do
        f=${files[i]} r=${resolved[i]}
        [[ $f == *.h || $f == *.hpp ]] || continue
        [[ -n $r && -n ${widget_why[$r]:-} && -z ${widget_why[$f]:-} ]] || continue
        widget_why[$f]="$f -> ${widget_why[$r]}"
        changed=1
    done
done

failures=0
fail() {  # index, rule
    local i=$1 rule=$2 shownTarget
    if [[ ${kinds[i]} == '<' ]]; then shownTarget="<${targets[i]}>"; else shownTarget="\"${targets[i]}\""; fi
    echo "$shown/${files[i]}:${lines[i]}: #include $shownTarget: $rule" >&2
    failures=$((failures + 1))
}

for i in "${!files[@]}"; do
    f=${files[i]} t=${targets[i]} r=${resolved[i]}
    # Ours by where it resolved; a quoted path that names none of our files still counts as
    # written, so that a header not there yet is judged by its name.
    ours=$r
    [[ -z $ours && ${kinds[i]} == '"' ]] && ours=$t
    widget=""
    if [[ -n $r && -n ${widget_why[$r]:-} ]]; then
        widget="a widget or window header: ${widget_why[$r]}"
    elif [[ ${kinds[i]} == '<' ]] && is_qt_widgets "$t"; then
        widget="Qt Widgets"
    fi

    case $f in
    bill/ui/*) ;;
    bill/*)
        rule="the bill's logic includes no widget or window header"
        # A header of the logic itself that brings in widgets is reported where it does.
        [[ $ours == bill/* && $ours != bill/ui/* ]] && widget=""
        if [[ -n $widget ]]; then
            fail "$i" "$rule: $widget"
        elif [[ $ours == platform/widgets/* || $ours == bill/ui/* ]]; then
            fail "$i" "$rule"
        fi
        ;;
    platform/recordset/*)
        rule="the record set includes nothing of the bill, the forms or the widgets"
        [[ $ours == platform/recordset/* ]] && widget=""
        if [[ -n $widget ]]; then
            fail "$i" "$rule: $widget"
        elif [[ $ours == bill/* || $ours == forms/* || $ours == platform/widgets/* ]]; then
            fail "$i" "$rule"
        fi
        ;;
    platform/db/* | platform/files/*)
        if [[ $ours == bill/* || $ours == forms/* ]]; then
            fail "$i" "the database and files layers include nothing of the bill or the forms"
        fi
        ;;
    dialogs/*_dialog.*) ;;
    dialogs/*)
        rule="a dialog's logic includes no widget or window header"
        [[ $ours == dialogs/* && $ours != dialogs/*_dialog.* ]] && widget=""
        if [[ -n $widget ]]; then
            fail "$i" "$rule: $widget"
        elif [[ $ours == platform/widgets/* || $ours == bill/ui/* || $ours == dialogs/*_dialog.* ]]; then
            fail "$i" "$rule"
        fi
        ;;
    forms/base/*)
        if [[ $ours == bill/* ]]; then
            fail "$i" "the base form includes nothing of the bill"
        fi
        ;;
    esac
done

if ((failures)); then
    echo "check_layers: $failures include(s) break the layers" >&2
    exit 1
fi
echo "check_layers: ${#files[@]} includes, layers kept"
