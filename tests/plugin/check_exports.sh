#!/bin/sh
# The module's dynamic symbol table defines exactly the four exports the host calls.
lib=$1
got=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort | tr '\n' ' ')
want="ActiveForm CloseForm ShowForm ShowMdiForm "
[ "$got" = "$want" ] && exit 0
echo "defined dynamic symbols: $got"
echo "expected exactly:        $want"
exit 1
