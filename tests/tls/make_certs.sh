#!/usr/bin/env bash
# Makes the certificates the TLS tests use, in <dir>: a test CA (ca.pem) and, for the
# servers, key and certificate pairs <name>.key / <name>.pem:
#   good         DNS:localhost, signed by the test CA
#   wrong_name   DNS:other.example, signed by the test CA
#   expired      DNS:localhost, signed by the test CA, valid only in 2020
#   unknown_root DNS:localhost, signed by a second CA nobody trusts
#   forged_root  DNS:localhost, signed by a CA made to look like the test CA (same name,
#                same serial number, another key); the pair's certificate file also
#                holds that forged CA, as a server on the path would send it
# Also not_pem.txt: a file without any certificate, as a CAFile.
# Usage: make_certs.sh <dir>
set -euo pipefail
dir="$1"
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"

cat >ca.cnf <<'CNF'
[ca]
default_ca = test_ca
[test_ca]
database = index.txt
new_certs_dir = issued
serial = serial
default_md = sha256
policy = any_name
unique_subject = no
copy_extensions = none
[any_name]
commonName = supplied
[leaf]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = $ENV::LEAF_SAN
CNF

make_ca() {  # make_ca <name> <common name> [openssl req options...]
  local name="$1" subject="$2"
  shift 2
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$name.key" -out "$name.pem" -days 30 -subj "/CN=$subject" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" "$@" 2>/dev/null
}

# make_leaf <name> <issuing CA> <DNS name> [openssl ca validity options...]
make_leaf() {
  local name="$1" ca="$2" host="$3"
  shift 3
  mkdir -p issued
  : >index.txt
  echo 01 >serial
  openssl req -newkey rsa:2048 -nodes -keyout "$name.key" -out "$name.csr" -subj "/CN=$host" 2>/dev/null
  LEAF_SAN="DNS:$host" openssl ca -batch -notext -config ca.cnf -extensions leaf -cert "$ca.pem" -keyfile "$ca.key" \
    -in "$name.csr" -out "$name.pem" "$@" 2>/dev/null
}

make_ca ca "VORNA Test CA"
make_ca other_ca "Unknown Test CA"
make_leaf good ca localhost -days 30
make_leaf wrong_name ca other.example -days 30
make_leaf expired ca localhost -startdate 20200101000000Z -enddate 20201231000000Z
make_leaf unknown_root other_ca localhost -days 30
serial="$(openssl x509 -in ca.pem -noout -serial)"
make_ca forged_ca "VORNA Test CA" -set_serial "0x${serial#serial=}"
make_leaf forged_root forged_ca localhost -days 30
cat forged_ca.pem >>forged_root.pem
echo "no certificate here" >not_pem.txt
