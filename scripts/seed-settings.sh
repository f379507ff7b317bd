#!/usr/bin/env bash
# Writes CONFIG settings into the prefix's settings store, as the settings dialog would.
# usage: seed-settings.sh NAME=VALUE...   (values in UTF-8; stored as CP949 strings, except
# the settings the dialog keeps as numbers: NETPORT, PORT1, PORT2, PRINTPORT, ICPADYN,
# TOUCHSIGN, DUALMONITOR and LNETPORT are stored as 32-bit numbers). A name written
# DOWN:NAME goes to the DOWN key instead, where a download keeps the shop's details.
set -euo pipefail
prefix=${RIVARUVERO_PREFIX:-$HOME/.rivaruvero}
mkdir -p "$prefix"
key='HKCU\Software\RIVARUVERO\RivarUVEro\CONFIG'
down_key='HKCU\Software\RIVARUVERO\RivarUVEro\DOWN'
sql="CREATE TABLE IF NOT EXISTS reg_key (path TEXT PRIMARY KEY);
CREATE TABLE IF NOT EXISTS reg_value (path TEXT NOT NULL, name TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY (path, name));
BEGIN; INSERT OR IGNORE INTO reg_key(path) VALUES ('$key');"
config_key=$key
for pair in "$@"; do
  name=${pair%%=*}; value=${pair#*=}
  key=$config_key
  if [[ $name == DOWN:* ]]; then
    name=${name#DOWN:}; key=$down_key
    sql+="INSERT OR IGNORE INTO reg_key(path) VALUES ('$key');"
  fi
  case $name in
    NETPORT|PORT1|PORT2|PRINTPORT|ICPADYN|TOUCHSIGN|DUALMONITOR|LNETPORT)
      [[ $value =~ ^-?[0-9]+$ ]] || { echo "seed-settings: $name takes a number, not '$value'" >&2; exit 2; }
      be=$(printf '%08x' $(( value & 0xFFFFFFFF )))  # stored little-endian
      sql+="INSERT OR REPLACE INTO reg_value(path, name, type, data) VALUES ('$key', '$name', 4, X'${be:6:2}${be:4:2}${be:2:2}${be:0:2}');"
      ;;
    *)
      hex=$(printf '%s' "$value" | iconv -f UTF-8 -t CP949 | od -An -v -tx1 | tr -d ' \n')
      sql+="INSERT OR REPLACE INTO reg_value(path, name, type, data) VALUES ('$key', '$name', 1, X'${hex}00');"
      ;;
  esac
done
sql+="COMMIT;"
sqlite3 "$prefix/registry.db" "$sql"
