#!/usr/bin/env bash
# Makes a development certificate authority and a server certificate for the loopback names only
# (127.0.0.1, ::1, localhost), for local play and the tests. Nothing here is fit for a public server.
#   usage: server/make-dev-certs.sh DIR
# Writes DIR/ca.pem (give it to the game as its CA file), DIR/server.pem and DIR/server.key
# (the server's certificate and key); the CA key stays in DIR/ca.key. Keys are readable by the owner only.
set -euo pipefail

dir=${1:?usage: make-dev-certs.sh DIR}
mkdir -p "$dir"
cd "$dir"
umask 077

serial() { echo "0x$(openssl rand -hex 16)"; }

openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out ca.key 2>/dev/null
openssl req -x509 -new -key ca.key -sha256 -days 825 -set_serial "$(serial)" \
  -subj "/CN=Vantle Puzzle development CA" \
  -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" \
  -out ca.pem

openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out server.key 2>/dev/null
openssl req -new -key server.key -subj "/CN=localhost" -out server.csr
cat > server.ext <<'EXT'
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=serverAuth
subjectAltName=IP:127.0.0.1,IP:::1,DNS:localhost
EXT
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -set_serial "$(serial)" -days 825 -sha256 \
  -extfile server.ext -out server.pem 2>/dev/null
rm -f server.csr server.ext
chmod 644 ca.pem server.pem
echo "make-dev-certs: wrote $(pwd)/ca.pem, server.pem, server.key"
