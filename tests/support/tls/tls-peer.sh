#!/bin/bash
# A local TLS peer for the https tests and the https benchmark, made afresh
# in a folder of the caller's: a test authority and its certificates (openssl
# commands), nginx with ssl in front of a plain HTTP server on 127.0.0.1, and
# a scripted TLS server that can end a body without close_notify. Nothing
# touches the machine's own trust store: callers trust DIR/ca.pem themselves.
#
#   tls-peer.sh start DIR BACKEND_PORT   writes DIR/ports (name=port lines)
#   tls-peer.sh stop DIR                 stops what start began, by PID
#
# Ports: good (certificate for localhost and 127.0.0.1 from the test
# authority), otherca (the same names from another authority), expired,
# wronghost (a certificate for another name), cut (the scripted server).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# Debian's python3 where it is: shims of other installations start slowly.
python=$(command -v /usr/bin/python3 || command -v python3)
command=$1
dir=$2

free_ports() {
  "$python" -c 'import socket
socks = [socket.socket() for _ in range('"$1"')]
for s in socks: s.bind(("127.0.0.1", 0))
print(" ".join(str(s.getsockname()[1]) for s in socks))'
}

# make_cert NAME CA SAN [openssl ca date options...]
make_cert() {
  local name=$1 ca=$2 san=$3
  shift 3
  openssl req -new -newkey rsa:2048 -nodes -keyout "$dir/$name.key" -out "$dir/$name.csr" \
    -subj "/CN=${name}" -addext "subjectAltName=$san" 2>/dev/null
  printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$san" >"$dir/$name.ext"
  if [ $# -gt 0 ]; then
    # Dates in the past need openssl ca, which takes them as given.
    mkdir -p "$dir/$ca.db"
    : >"$dir/$ca.db/index"
    printf '[ca]\ndefault_ca=test\n[test]\ndatabase=%s\nnew_certs_dir=%s\nserial=%s\npolicy=any\ndefault_md=sha256\ncopy_extensions=copy\n[any]\ncommonName=supplied\n' \
      "$dir/$ca.db/index" "$dir/$ca.db" "$dir/$ca.db/serial" >"$dir/$ca.cnf"
    openssl rand -hex 8 >"$dir/$ca.db/serial"
    openssl ca -batch -config "$dir/$ca.cnf" -cert "$dir/$ca.pem" -keyfile "$dir/$ca.key" \
      -in "$dir/$name.csr" -out "$dir/$name.pem" -extfile "$dir/$name.ext" -notext "$@" 2>/dev/null
  else
    openssl x509 -req -in "$dir/$name.csr" -CA "$dir/$ca.pem" -CAkey "$dir/$ca.key" -CAcreateserial \
      -out "$dir/$name.pem" -days 30 -sha256 -extfile "$dir/$name.ext" 2>/dev/null
  fi
}

make_ca() {
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$dir/$1.key" -out "$dir/$1.pem" -days 30 \
    -subj "/CN=$2" -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
}

server_block() {
  cat <<BLOCK
  server {
    listen 127.0.0.1:$1 ssl;
    ssl_certificate $dir/$2.pem;
    ssl_certificate_key $dir/$2.key;
    ssl_protocols TLSv1.2 TLSv1.3;
    location / {
      proxy_pass http://127.0.0.1:$backend;
      proxy_set_header Host \$http_host;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
      proxy_buffering off;
      proxy_request_buffering off;
      proxy_read_timeout 600s;
      proxy_send_timeout 600s;
    }
  }
BLOCK
}

start() {
  backend=$3
  mkdir -p "$dir/nginx-temp"
  make_ca ca "ZSR Test Authority"
  make_ca otherca "ZSR Other Authority"
  make_cert good ca "DNS:localhost,IP:127.0.0.1"
  make_cert otherhost otherca "DNS:localhost,IP:127.0.0.1"
  # This server sends its whole chain, root included, as private authorities' servers often do.
  cat "$dir/otherca.pem" >>"$dir/otherhost.pem"
  make_cert wronghost ca "DNS:wrong.invalid"
  make_cert expired ca "DNS:localhost,IP:127.0.0.1" -startdate 20200101000000Z -enddate 20210101000000Z
  read -r good other expired wrong cut <<<"$(free_ports 5)"
  {
    echo "worker_processes 1;"
    echo "daemon off;"
    echo "error_log $dir/nginx-error.log;"
    echo "pid $dir/nginx.pid;"
    echo "events { worker_connections 64; }"
    echo "http {"
    echo "  access_log off;"
    echo "  client_max_body_size 0;"
    echo "  keepalive_requests 100000;"
    for kind in client_body proxy fastcgi uwsgi scgi; do
      echo "  ${kind}_temp_path $dir/nginx-temp/$kind;"
    done
    server_block "$good" good
    server_block "$other" otherhost
    server_block "$expired" expired
    server_block "$wrong" wronghost
    echo "}"
  } >"$dir/nginx.conf"
  # As root nginx would hand its workers to another user, who cannot write here.
  if [ "$(id -u)" = 0 ]; then sed -i '1i user root;' "$dir/nginx.conf"; fi
  nginx -c "$dir/nginx.conf" -p "$dir" -e "$dir/nginx-error.log" </dev/null >/dev/null 2>&1 &
  echo $! >"$dir/nginx.launcher.pid"
  "$python" "$here/cut_server.py" "$dir/good.pem" "$dir/good.key" "$cut" </dev/null >"$dir/cut.log" 2>&1 &
  echo $! >"$dir/cut.pid"
  for port in "$good" "$other" "$expired" "$wrong" "$cut"; do
    for _ in $(seq 200); do
      if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
      sleep 0.05
    done
  done
  printf 'good=%s\notherca=%s\nexpired=%s\nwronghost=%s\ncut=%s\nbackend=%s\n' \
    "$good" "$other" "$expired" "$wrong" "$cut" "$backend" >"$dir/ports"
}

stop() {
  for file in nginx.launcher.pid cut.pid; do
    if [ -f "$dir/$file" ]; then
      kill "$(cat "$dir/$file")" 2>/dev/null || true
      rm -f "$dir/$file"
    fi
  done
}

case $command in
  start) start "$@" ;;
  stop) stop ;;
  *) echo "usage: $0 start DIR BACKEND_PORT | stop DIR" >&2; exit 2 ;;
esac
