#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them on a copy of their seed corpora, the
# given number of seconds in all (shared out among the targets). Any crash, leak, mismatch,
# input that takes more than 10 s (a quadratic road) or more than 2 GB of memory makes the
# script fail. Inputs go up to 1.1 MB, past the size of the largest data file.
set -euo pipefail
cd "$(dirname "$0")/.."
total="${1:-100}"

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DCMAKE_CXX_COMPILER=clang++ -DQV_WERROR=ON -DQV_FUZZ=ON -DQV_GUI=OFF -DQV_TESTS=OFF -DQV_BENCH=OFF
cmake --build build/fuzz

# Large data folders of the worst kinds, made here rather than kept in the tree (perl is part
# of every Debian system). Each is the word, the catalogue, the index, the header, the data
# text and the search text, parted by zero bytes.
dataset_seeds() {
  perl -e '
    my ($dir) = @ARGV;
    my $catalogue = "[codigos]\r\nnome1=Lei\r\narquivo1=lei\r\n";
    my $index = "[indice]\r\n1=Um\r\n1-1=Um um\r\n2=Dois\r\n";
    my $header = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}";
    my $deep = "[" . join("-", (1) x 33) . "-9\r\nlei\r\n";
    my %seeds = (
      # A marker line of a million dashes above a hit: every cut of its key is looked up.
      "dashes" => ["lei", $catalogue, $index, $header, "[1\r\nx", "[1" . ("-" x 1000000) . "\r\nlei\r\n"],
      # Deep marker keys, each above a hit, to the size of a large search text.
      "deep-markers" => ["lei", $catalogue, $index, $header, "[1\r\nx",
                         $deep x 14000],
      # A data text that is one chain of first children, and an index as deep as it goes.
      "deep-data" => ["x", $catalogue, "[indice]\r\n" . join("", map { join("-", (1) x $_) . "=T\r\n" } 1 .. 40),
                      $header, "[1" . ("-1" x 450000), "[1\r\nx\r\n"],
      # One line of a million letters and a word that almost matches everywhere.
      "periodic" => [("a" x 300) . "b", $catalogue, $index, $header, "[1\r\nx", "[1\r\n" . ("a" x 1000000) . "\r\n"],
      # A catalogue and an index of a million bytes of lines.
      "long-ini" => ["x", "[codigos]\r\n" . ("nome1=a\r\n" x 50000), "[indice]\r\n" . ("1=a\r\n" x 100000),
                     "", "", "[1\r\nx\r\n"],
    );
    for my $name (keys %seeds) {
      open(my $out, ">:raw", "$dir/$name") or die "$name: $!";
      print $out join("\0", @{$seeds{$name}});
      close($out) or die "$name: $!";
    }
  ' "$1"
}

shopt -s nullglob
fuzzers=(build/fuzz/bin/*_fuzz)
seconds=$(( total / ${#fuzzers[@]} ))
[ "$seconds" -ge 5 ] || seconds=5
for fuzzer in "${fuzzers[@]}"; do
  name=$(basename "$fuzzer")
  work="build/fuzz/corpus/$name"
  mkdir -p "$work"
  seeds="fuzz/corpus/${name%_fuzz}"
  [ -d "$seeds" ] && cp -n "$seeds"/* "$work"/ 2>/dev/null || true
  [ "$name" = dataset_fuzz ] && dataset_seeds "$work"
  [ "$name" = law_page_fuzz ] && cp -n tests/fixtures/planalto/pagina-*.htm "$work"/
  echo "== $name: ${seconds}s"
  "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=1100000 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/" "$work"
done
