#!/usr/bin/env bash
# Writes the fuzz seeds of the package file (fuzz/corpus/druxfile) from the
# descriptions beside this script, with the druxgen of a build folder.
#   make-seeds.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
druxgen="${1:?usage: make-seeds.sh BUILD_DIR}/tools/druxgen/druxgen"
mkdir -p "$root/fuzz/corpus/druxfile"
for description in "$here"/*.txt; do
  name=$(basename "$description" .txt)
  "$druxgen" "$description" "$root/fuzz/corpus/druxfile/$name.drux"
done
# One book again with binary XML parts and the schema it carries.
"$druxgen" --binary "$here/two-documents.txt" "$root/fuzz/corpus/druxfile/two-documents-binary.drux"
# The SDK's DRUX engine target (fuzz/corpus/druxengine): books with a cover,
# custom information and a video, from the descriptions in engine/.
mkdir -p "$root/fuzz/corpus/druxengine"
for description in "$here"/engine/*.txt; do
  name=$(basename "$description" .txt)
  "$druxgen" "$description" "$root/fuzz/corpus/druxengine/$name.drux"
done
