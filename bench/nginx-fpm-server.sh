# Sourced by the download benchmark after demo-server.sh: the demo scripts
# behind nginx with php-fpm, each with its own configuration in the work folder,
# on a free loopback port, run as the current user where the programs allow it,
# stopped by their PIDs on exit.
#   start_nginx_fpm <script>   sets $port
nginx_pid=
fpm_pid=
stop_nginx_fpm() {
  for pid in $nginx_pid $fpm_pid; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; done
  nginx_pid= fpm_pid=
}
trap 'stop_nginx_fpm; cleanup' EXIT

start_nginx_fpm() {
  local script=$1 root=$work/nginx fpm
  fpm=$(ls /usr/sbin/php-fpm* 2>/dev/null | head -n 1)
  [ -x /usr/sbin/nginx ] && [ -n "$fpm" ] || { echo "nginx-light and php-fpm are needed (scripts/tools/install-deps.sh)" >&2; return 1; }
  mkdir -p "$root/temp"
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  # php-fpm refuses root unless told; as another user the pool runs as that user.
  local as_root=() pool_user=
  if [ "$(id -u)" = 0 ]; then as_root=(--allow-to-run-as-root); pool_user="user = root"; fi
  cat >"$root/php-fpm.conf" <<CONF
[global]
pid = $root/php-fpm.pid
error_log = $root/php-fpm.log
daemonize = no
[bench]
$pool_user
listen = $root/php-fpm.sock
pm = static
pm.max_children = 2
clear_env = yes
env[ZSR_DEMO_DATA] = $work/data/
CONF
  cat >"$root/nginx.conf" <<CONF
daemon off;
worker_processes 1;
user $(id -un) $(id -gn);
pid $root/nginx.pid;
error_log $root/nginx-error.log;
events { worker_connections 64; }
http {
  access_log off;
  client_body_temp_path $root/temp/body;
  fastcgi_temp_path $root/temp/fastcgi;
  proxy_temp_path $root/temp/proxy;
  scgi_temp_path $root/temp/scgi;
  uwsgi_temp_path $root/temp/uwsgi;
  server {
    listen 127.0.0.1:$port;
    root $repo/demo;
    location ~ \.php\$ {
      include /etc/nginx/fastcgi_params;
      fastcgi_param SCRIPT_FILENAME \$document_root\$fastcgi_script_name;
      # The body goes straight to the client, never through a temp file.
      fastcgi_buffering off;
      fastcgi_read_timeout 600s;
      fastcgi_pass unix:$root/php-fpm.sock;
    }
  }
}
CONF
  "$fpm" --nodaemonize "${as_root[@]}" --fpm-config "$root/php-fpm.conf" >"$root/php-fpm.out" 2>&1 &
  fpm_pid=$!
  /usr/sbin/nginx -p "$root" -e "$root/nginx-error.log" -c "$root/nginx.conf" >"$root/nginx.out" 2>&1 &
  nginx_pid=$!
  for _ in $(seq 100); do curl -sf "http://127.0.0.1:$port/$script?test=1" >/dev/null && return 0; sleep 0.1; done
  echo "nginx with php-fpm did not answer" >&2
  cat "$root"/*.log "$root"/*.out >&2 2>/dev/null
  return 1
}
