# Shared by the end-to-end scripts: $1 is the hopspire binary, $2 the source tree.
set -euo pipefail
HOPSPIRE=$1
SRC=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
