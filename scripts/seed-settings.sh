#!/usr/bin/env bash
# Writes CONFIG settings into the prefix's settings store, as the settings dialog would.
# usage: seed-settings.sh NAME=VALUE...   (values in UTF-8; stored as CP949 strings)
set -euo pipefail
prefix=${RIVARUVERO_PREFIX:-$HOME/.rivaruvero}
mkdir -p "$prefix"
key='HKCU\Software\RIVARUVERO\RivarUVEro\CONFIG'
sql="CREATE TABLE IF NOT EXISTS reg_key (path TEXT PRIMARY KEY);
CREATE TABLE IF NOT EXISTS reg_value (path TEXT NOT NULL, name TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY (path, name));
BEGIN; INSERT OR IGNORE INTO reg_key(path) VALUES ('$key');"
for pair in "$@"; do
  name=${pair%%=*}; value=${pair#*=}
  hex=$(printf '%s' "$value" | iconv -f UTF-8 -t CP949 | od -An -v -tx1 | tr -d ' \n')
  sql+="INSERT OR REPLACE INTO reg_value(path, name, type, data) VALUES ('$key', '$name', 1, X'${hex}00');"
done
sql+="COMMIT;"
sqlite3 "$prefix/registry.db" "$sql"
