#!/bin/sh
# Runs veilmark-cli (named by $VEILMARK_CLI) for help2man, turning the help's further usage lines
# into the "or:" form that help2man reads as more synopses rather than as description.
"$VEILMARK_CLI" "$@" | sed 's/^       veilmark-cli /  or:  veilmark-cli /'
