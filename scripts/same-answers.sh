#!/usr/bin/env bash
# Runs the Linux and the Windows (under Wine) quorvela-dados on one data folder with the same
# arguments, every command, and fails when any answer differs: standard output and error byte
# for byte, and the exit status. The Windows tool must also take the folder with backslashes.
#   scripts/same-answers.sh LINUX_TOOL WINDOWS_TOOL DATA_FOLDER
set -uo pipefail
if [ $# -ne 3 ]; then
  echo "Uso: scripts/same-answers.sh FERRAMENTA_LINUX FERRAMENTA_WINDOWS PASTA_DE_DADOS" >&2
  exit 2
fi
here="$(cd "$(dirname "$0")" && pwd)"
linux=$(realpath "$1")
windows=$(realpath "$2")
data=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

compared=0
differ=0

# Both tools, the same arguments; with --stdout-only, the error texts are not compared.
same() {
  local only_out=0
  if [ "${1:-}" = --stdout-only ]; then
    only_out=1
    shift
  fi
  "$linux" "$@" >"$scratch/linux.out" 2>"$scratch/linux.err" </dev/null
  local linux_status=$?
  "$here/wine.sh" "$windows" "$@" >"$scratch/windows.out" 2>"$scratch/windows.err" </dev/null
  local windows_status=$?
  compare "$linux_status" "$windows_status" "$only_out" "$*"
}

# The Windows tool twice: with the arguments of the first run and of the second.
same_on_windows() {
  local args_a=() args_b=()
  while [ "$1" != -- ]; do args_a+=("$1"); shift; done
  shift
  args_b=("$@")
  "$here/wine.sh" "$windows" "${args_a[@]}" >"$scratch/linux.out" 2>/dev/null </dev/null
  local status_a=$?
  "$here/wine.sh" "$windows" "${args_b[@]}" >"$scratch/windows.out" 2>/dev/null </dev/null
  local status_b=$?
  compare "$status_a" "$status_b" 1 "${args_a[*]} | ${args_b[*]}"
}

# Both tools, each in an empty folder of its own, the same arguments: the files they leave there
# are compared too. Leaves the folders as they were for the next run (see fresh_folders).
same_in_folders() {
  (cd "$scratch/linux.dir" && "$linux" "$@") >"$scratch/linux.out" 2>"$scratch/linux.err" </dev/null
  local linux_status=$?
  (cd "$scratch/windows.dir" && "$here/wine.sh" "$windows" "$@") >"$scratch/windows.out" 2>"$scratch/windows.err" </dev/null
  local windows_status=$?
  # A database is compared by what is exported from it, not byte for byte.
  diff -r -x '*.sqlite' -x '*.sqlite-*' "$scratch/linux.dir" "$scratch/windows.dir" >"$scratch/files.diff" ||
    files_differ=1
  compare "$linux_status" "$windows_status" 0 "$*"
}

fresh_folders() {
  rm -rf "$scratch/linux.dir" "$scratch/windows.dir"
  mkdir "$scratch/linux.dir" "$scratch/windows.dir"
}

files_differ=0

compare() {
  compared=$((compared + 1))
  local what=()
  [ "$files_differ" = 0 ] || what+=("arquivos gravados")
  files_differ=0
  [ "$1" = "$2" ] || what+=("saída $1 ≠ $2")
  cmp -s "$scratch/linux.out" "$scratch/windows.out" || what+=("saída padrão")
  [ "$3" = 1 ] || cmp -s "$scratch/linux.err" "$scratch/windows.err" || what+=("saída de erro")
  if [ ${#what[@]} -gt 0 ]; then
    differ=$((differ + 1))
    echo "DIFERENTE (${what[*]}): quorvela-dados $4" >&2
    diff <(head -c 2000 "$scratch/linux.out") <(head -c 2000 "$scratch/windows.out") | head -20 >&2
    [ ! -s "$scratch/files.diff" ] || head -20 "$scratch/files.diff" >&2
    : >"$scratch/files.diff"
  fi
}

# Every command the tool lists, with its help.
same --help
same
same comando-que-nao-existe
commands=$("$linux" --help | sed -n 's/^  \([a-z]\+\) .*/\1/p')
for command in $commands; do
  same "$command" --help
done

same codigos "$data"
same codigos "$data/"
same codigos "$data/pasta-que-nao-existe"
mapfile -t bases < <("$linux" codigos "$data" | cut -f2)
windows_data="${data//\//\\}"
# About 25 topics of one code, fewer of each when there are many, so that the whole comparison
# of a library of ten codes stays within a few minutes under Wine: some 100 topics in all, at
# least 8 of each code.
per_code=$((100 / (${#bases[@]} > 0 ? ${#bases[@]} : 1)))
[ "$per_code" -le 25 ] || per_code=25
[ "$per_code" -ge 8 ] || per_code=8
words=(de DE "ação" "AÇÃO" "Constituição" "ÇÃO" "º" "palavra-que-não-existe" "€")
for base in "${bases[@]}"; do
  same arvore "$data" "$base"
  mapfile -t keys < <("$linux" arvore "$data" "$base" | cut -f1)
  # per_code topics of each code at most, spread over the whole tree, the last one included.
  step=$(((${#keys[@]} + per_code - 1) / per_code))
  [ "$step" -ge 1 ] || step=1
  sample=()
  for ((i = 0; i < ${#keys[@]}; i += step)); do sample+=("${keys[i]}"); done
  [ ${#keys[@]} -eq 0 ] || [ $(((${#keys[@]} - 1) % step)) -eq 0 ] || sample+=("${keys[-1]}")
  for key in "${sample[@]}"; do
    same topico "$data" "$base" "$key"
    same exibe "$data" "$base" "$key" --texto
    same exibe "$data" "$base" "$key" --marca "${words[1]}"
  done
  for word in "${words[@]}"; do
    same procura "$data" "$base" "$word"
  done
  same topico "$data" "$base" "9-9-9-9-9"
  same arvore "$data" "$base-que-nao-existe"
  # The folder as a Windows user types it.
  same_on_windows arvore "$data" "$base" -- arvore "$windows_data\\" "$base"
  same_on_windows procura "$data/" "$base" "ação" -- procura "$windows_data" "$base" "ação"
done
same_on_windows codigos "$data" -- codigos "$windows_data\\"

# importa: each law page of the tests into Markdown, and the pages it refuses.
fixtures="$(cd "$here/../tests/fixtures" && pwd)"
fresh_folders
for page in "$fixtures"/planalto/*.htm; do
  same_in_folders importa "$page" "$(basename "$page" .htm).md"
done
same_in_folders importa "$fixtures/planalto/pagina-que-nao-existe.htm" nada.md
same_in_folders importa "$fixtures/leis/cp-2025-trecho.md" cp.md

# anotacoes: a backup with accents, marks, highlights and notes imported into a new database,
# imported again (nothing new), and exported as JSON and as Markdown.
fresh_folders
cat >"$scratch/anotacoes.json" <<'JSON'
{"formato": "quorvela-anotacoes", "versao": 1,
 "artigos": [{"codigo": "cp", "lei": "Código Penal", "artigo": "121", "titulo": "Homicídio simples",
              "marcado": 1765700000000,
              "grifos": [{"trecho": "matar alguém", "antes": "", "depois": ":", "criado": 1765700001000}],
              "notas": [{"texto": "Ação penal pública — ver o § 4º.\nSegunda linha.", "criada": 1765700002000,
                         "alterada": 1765800002000}]},
             {"codigo": "cf", "lei": "Constituição Federal", "artigo": "5", "titulo": "",
              "notas": [{"texto": "€ e º", "criada": 1700000000000, "alterada": 1700000000000}]}]}
JSON
same_in_folders anotacoes importa "$scratch/anotacoes.json" --banco banco.sqlite
same_in_folders anotacoes importa "$scratch/anotacoes.json" --banco banco.sqlite
same_in_folders anotacoes exporta copia.json --banco banco.sqlite
same_in_folders anotacoes exporta copia.md --banco banco.sqlite
same_in_folders anotacoes exporta copia.json --banco outro.sqlite
same_in_folders anotacoes importa "$fixtures/leis/cp-2025-trecho.md" --banco banco.sqlite

echo "Linux e Windows: $compared comparações, $differ diferentes"
[ "$differ" -eq 0 ]
