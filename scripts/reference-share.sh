#!/usr/bin/env bash
# The share of the references of each code of a data folder that lead to a topic, as
# `quorvela-dados remissoes` finds and resolves them.
#   scripts/reference-share.sh [QUORVELA_DADOS] [PASTA]
set -euo pipefail
tool=${1:-build/dev/bin/quorvela-dados}
folder=${2:-build/dev/bin/dados}
printf 'código\tremissões\tresolvidas\tnão encontradas\tfora da biblioteca\tparte resolvida\n'
"$tool" codigos "$folder" | cut -f2 | while read -r base; do
  "$tool" remissoes "$folder" "$base" | awk -F'\t' -v base="$base" '
    { total++ }
    $2 == "não encontrado" { missing++ ; next }
    $2 ~ /^fora da biblioteca: / { outside++ ; next }
    { found++ }
    END { printf "%s\t%d\t%d\t%d\t%d\t%.1f%%\n", base, total, found, missing, outside, total ? 100 * found / total : 0 }'
done
